/*
 * Pairs libcurl's global start-up with a cleanup that runs only after success.
 */
#include "net/curl_library.h"

#include <curl/curl.h>

namespace kestrova::net {

CurlLibrary::CurlLibrary() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlLibrary::~CurlLibrary() {
  if (ready_) curl_global_cleanup();
}

}  // namespace kestrova::net
