#include "net/multipart_form.h"

#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr size_t kMaxLine = 76;

void AppendEscaped(std::string& out, unsigned char c) {
  out += '=';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// A form field's name goes into a quoted header parameter; a quote or a line
// break in it would end the parameter or the header early.
std::string HeaderSafe(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string QuotedPrintable(std::string_view bytes) {
  std::string out;
  size_t lineLength = 0;
  // Appends one encoded unit, breaking the line first when it would not fit
  // (one place is kept for the "=" of a soft line break).
  auto put = [&](std::string_view unit) {
    if (lineLength + unit.size() > kMaxLine - 1) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += unit;
    lineLength += unit.size();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "\r\n";
      lineLength = 0;
      ++i;
      continue;
    }
    bool atLineEnd = i + 1 == bytes.size() || bytes[i + 1] == '\r';
    std::string unit;
    if ((c == ' ' || c == '\t') && atLineEnd) {
      AppendEscaped(unit, c);
    } else if (c == '=' || c < 32 || c > 126) {
      if (c == '\t')
        unit = "\t";
      else
        AppendEscaped(unit, c);
    } else {
      unit = std::string(1, static_cast<char>(c));
    }
    put(unit);
  }
  return out;
}

MultipartForm::MultipartForm() : boundary_("--------KestrovaFormBoundary7MA4YWxkTrZu0gW") {}

MultipartForm& MultipartForm::Add(const std::string& name, const std::string& value) {
  fields_.emplace_back(name, value);
  encoded_.push_back(QuotedPrintable(platform::Utf8ToCp1250(value)));
  for (bool clash = true; clash;) {
    clash = false;
    for (const auto& part : encoded_) clash = clash || part.find(boundary_) != std::string::npos;
    if (clash) boundary_ += 'K';
  }
  return *this;
}

std::string MultipartForm::ContentType() const {
  return "multipart/form-data; boundary=" + boundary_;
}

std::string MultipartForm::Body() const {
  std::string body;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& name = fields_[i].first;
    body += "--" + boundary_ + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + HeaderSafe(name) + "\"\r\n";
    body += "Content-Type: text/plain; charset=windows-1250\r\n";
    body += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    body += encoded_[i];
    body += "\r\n";
  }
  body += "--" + boundary_ + "--\r\n";
  return body;
}

}  // namespace kestrova::net
