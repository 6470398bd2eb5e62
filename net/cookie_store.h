// A run's cookie store (the wizard's cookie manager "Cookie", which the
// downloader receives as its CookieManager; the run owns one): cookies received with one reply
// go back, by the usual cookie rules, with later requests of either thread.
#pragma once

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

namespace kestrova::net {

class CookieStore {
 public:
  CookieStore();
  ~CookieStore();
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  /// Makes HANDLE keep its cookies here. The handle also gets the empty
  /// cookie file that switches libcurl's cookie engine on; without it the
  /// shared store is neither read nor filled.
  void Attach(CURL* handle);

  /// The stored cookies, one Netscape cookie-file line each.
  std::vector<std::string> Lines();

 private:
  static void Lock(CURL* handle, curl_lock_data data, curl_lock_access access, void* self);
  static void Unlock(CURL* handle, curl_lock_data data, void* self);

  CURLSH* share_;
  // One lock for each kind of data libcurl may share (curl_lock_data).
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

}  // namespace kestrova::net
