// The request form every exchange with the data server posts: a
// "multipart/form-data" body of text fields, each a part of content type
// "text/plain" in Windows-1250 with the transfer encoding
// "quoted-printable", in the order the fields were added.
//
// The body is built here, whole, so that it goes out with a Content-Length:
// libcurl's own quoted-printable parts make the request chunked with
// "Expect: 100-continue", which older servers refuse.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::net {

/// Quoted-printable (RFC 2045) of BYTES: "=" and bytes outside printable
/// ASCII as "=XX", spaces and tabs before a line end encoded, line ends
/// kept as CR LF, lines broken by soft line breaks at 76 characters.
std::string QuotedPrintable(std::string_view bytes);

class MultipartForm {
 public:
  /// Starts with a fixed boundary; a field whose encoded text contains it
  /// makes the boundary longer until no part contains it.
  MultipartForm();

  /// Adds a text field. VALUE is UTF-8; it is sent in Windows-1250.
  MultipartForm& Add(const std::string& name, const std::string& value);

  const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
  const std::string& Boundary() const { return boundary_; }
  /// "multipart/form-data; boundary=...".
  std::string ContentType() const;
  /// The whole body, closing delimiter included.
  std::string Body() const;

 private:
  std::string boundary_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::vector<std::string> encoded_;  // quoted-printable Windows-1250 of each value
};

}  // namespace kestrova::net
