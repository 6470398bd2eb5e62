// One POST of a form to the data server with the request settings: the one
// place where libcurl is driven. Each call makes its own client and releases
// it before returning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/multipart_form.h"
#include "net/request_settings.h"

namespace kestrova::net {

/// Where the body goes. WRITE returns false to stop the transfer (a write
/// failure); ANNOUNCED, when set, learns the announced body length first.
struct BodySink {
  std::function<bool(const char* data, size_t size)> write;
  std::function<void(int64_t total)> announced;
};

struct PostResult {
  bool ok = false;
  /// The failure's message: the HTTP status line for an error status,
  /// "Read timed out." after the read timeout, libcurl's text otherwise.
  std::string error;
};

/// Posts FORM to URL and streams the reply body into SINK. Redirects are
/// followed (a 301 or 302 posts the form again); an HTTP error status is a
/// failure whose body is not delivered.
PostResult PostForm(const std::string& url, const MultipartForm& form,
                    const RequestSettings& settings, const BodySink& sink);

}  // namespace kestrova::net
