// libcurl's process-wide start-up. The library's global state (its TLS
// back end, its name resolver) is the library's own and holds for the whole
// process; curl_global_init must come before the first handle of any thread
// and is not to be raced by other threads. So each program's main() (and
// the test programs' main) makes a CurlLibrary before any request or thread
// and keeps it to its end; the product's code keeps no record of it.
#pragma once

namespace kestrova::net {

/// curl_global_init while it lives, curl_global_cleanup when it ends (the
/// library counts them, so one made inside another's life changes nothing).
/// Made first in main(), so that it ends after every handle and thread.
class CurlLibrary {
 public:
  CurlLibrary();
  ~CurlLibrary();
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  /// False when the library could not be started (no request can succeed).
  bool Ready() const { return ready_; }

 private:
  bool ready_;
};

}  // namespace kestrova::net
