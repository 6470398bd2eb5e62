/*
 * Turns the agreement source into plain text or HTML, starting both from the same split into
 * lines. The plain text is built line by line and converted as a whole. The HTML gathers text
 * lines in a buffer until something closes the paragraph.
 */
#include "tools/payloads/agreement_markup.h"

#include <vector>

#include "base/html_text.h"
#include "platform/text_encoding.h"

namespace kestrova::payloads {
namespace {

std::vector<std::string> SplitLines(std::string_view source) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line end adds no empty line: "a\n" gives one line, "a\n\nb" gives "a", "" and "b".
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string line(source.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsHeading(const std::string& line) { return line.rfind("# ", 0) == 0; }

}  // namespace

std::optional<std::string> AgreementText(std::string_view source) {
  std::string utf8;
  for (const std::string& line : SplitLines(source)) {
    utf8 += IsHeading(line) ? line.substr(2) : line;
    utf8 += "\r\n";
  }
  if (!platform::FitsCp1250(utf8)) return std::nullopt;
  return platform::Utf8ToCp1250(utf8);
}

std::string AgreementHtml(std::string_view source) {
  std::string html;
  std::string paragraph;
  // An empty buffer writes nothing, so repeated empty lines make no empty paragraphs.
  auto endParagraph = [&] {
    if (!paragraph.empty()) html += "<p>" + paragraph + "</p>\n";
    paragraph.clear();
  };
  for (const std::string& line : SplitLines(source)) {
    if (IsHeading(line)) {
      endParagraph();
      html += "<h3>" + base::EscapeHtml(line.substr(2)) + "</h3>\n";
    } else if (line.empty()) {
      endParagraph();
    } else {
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += base::EscapeHtml(line);
    }
  }
  // The last paragraph may have no empty line after it.
  endParagraph();
  return html;
}

}  // namespace kestrova::payloads
