/*
 * Wraps one libcurl share handle so that requests on different threads use the same cookies: the
 * constructor registers the lock callbacks with this object as their user data, and libcurl calls
 * them around access by attached handles.
 */
#include "net/cookie_store.h"

#include <stdexcept>

namespace kestrova::net {

CookieStore::CookieStore() {
  share_ = curl_share_init();
  if (!share_) throw std::runtime_error("curl_share_init failed");
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieStore::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieStore::Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
}

// Attached handles must be cleaned up first, since libcurl refuses to free a share still in use.
CookieStore::~CookieStore() { curl_share_cleanup(share_); }

void CookieStore::Attach(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(handle, CURLOPT_SHARE, share_);
}

// Reads the share through a temporary handle; an empty result can also mean that libcurl gave no
// handle or list.
std::vector<std::string> CookieStore::Lines() {
  std::vector<std::string> lines;
  CURL* handle = curl_easy_init();
  if (!handle) return lines;
  Attach(handle);
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
    for (curl_slist* item = list; item; item = item->next) lines.emplace_back(item->data);
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(handle);
  return lines;
}

void CookieStore::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<CookieStore*>(self)->locks_[data].lock();
}

void CookieStore::Unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CookieStore*>(self)->locks_[data].unlock();
}

}  // namespace kestrova::net
