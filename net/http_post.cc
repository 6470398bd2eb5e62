#include "net/http_post.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "platform/environment.h"

namespace kestrova::net {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for the socket lasts: short on the main thread, so the
// event pump runs often enough to keep the window painted.
constexpr int kPumpWaitMs = 30;
constexpr int kPlainWaitMs = 250;
constexpr long kReceiveBuffer = 512 * 1024;

struct Transfer {
  const BodySink* sink = nullptr;
  const RequestSettings* settings = nullptr;
  Clock::time_point started;
  Clock::time_point deadline = Clock::time_point::max();
  int64_t sent = 0;  // the request body's length
  Clock::time_point lastData;
  curl_off_t lastUp = 0;
  curl_off_t lastDown = 0;
  int64_t received = 0;
  bool bodyStarted = false;
  bool sinkFailed = false;
  bool tooLarge = false;     // the reply is beyond the request's bound
  std::string sinkError;     // what the sink or a handler raised
  bool errorStatus = false;  // the body is an error page, not the reply
  std::string statusLine;
  CURL* handle = nullptr;
};

// The whole request's deadline: the read timeout for the answer to begin,
// then the time the reply (SIZE bytes, or unknown when 0 or below) and the
// request's own body take at the slowest rate a request may move. An
// unknown size sets none: the rate floor alone then bounds the time.
void SetDeadline(Transfer& t, int64_t size) {
  if (size <= 0) {
    t.deadline = Clock::time_point::max();
    return;
  }
  // A length beyond what the clock can hold (an absurd announcement, which
  // the sink refuses anyway) leaves the rate floor alone to bound the time.
  constexpr int64_t kLongestSeconds = int64_t{10} * 365 * 24 * 3600;
  const int64_t bytes = t.sent > 0 ? t.sent : 0;
  if (size / kMinimumBytesPerSecond > kLongestSeconds ||
      bytes / kMinimumBytesPerSecond > kLongestSeconds) {
    t.deadline = Clock::time_point::max();
    return;
  }
  const int64_t seconds = (size + bytes) / kMinimumBytesPerSecond + 1;
  t.deadline = t.started + t.settings->connection.readTimeout + std::chrono::seconds(seconds);
}

void StartBody(Transfer& t) {
  if (t.bodyStarted) return;
  t.bodyStarted = true;
  long status = 0;
  curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    t.errorStatus = true;
    return;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  int64_t total = length > 0 ? length : 0;
  if (t.settings->maxBody > 0 && total > t.settings->maxBody) {
    t.tooLarge = true;  // refused before any room is made for it
    return;
  }
  if (total > 0) SetDeadline(t, total);
  if (t.sink->announced) t.sink->announced(total);
  if (t.settings->progress.workBegin) t.settings->progress.workBegin(total);
}

// The sink and the progress handlers are the callers' code (a body too large
// for memory raises there); nothing they raise may pass through libcurl, so
// it ends the transfer as a failure instead.
size_t OnBody(char* data, size_t, size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.lastData = Clock::now();
  try {
    StartBody(t);
    const int64_t bound = t.settings->maxBody;
    if (t.tooLarge || (bound > 0 && t.received + static_cast<int64_t>(size) > bound)) {
      t.tooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
    if (size == 0 || t.errorStatus) return size;
    if (!t.sink->write(data, size)) {
      t.sinkFailed = true;
      return CURL_WRITEFUNC_ERROR;
    }
    t.received += static_cast<int64_t>(size);
    if (t.settings->progress.work) t.settings->progress.work(t.received);
  } catch (const std::exception& e) {
    t.sinkFailed = true;
    t.sinkError = e.what();
    return CURL_WRITEFUNC_ERROR;
  }
  return size;
}

size_t OnHeader(char* data, size_t, size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.lastData = Clock::now();
  std::string line(data, size);
  if (line.rfind("HTTP/", 0) == 0) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    t.statusLine = line;  // the last response of a redirect chain wins
  }
  return size;
}

// Any bytes moving in either direction count as data for the read timeout.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& t = *static_cast<Transfer*>(user);
  if (down != t.lastDown || up != t.lastUp) {
    t.lastDown = down;
    t.lastUp = up;
    t.lastData = Clock::now();
  }
  return 0;
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The request's fixed headers; the body goes out whole with its
// Content-Length, so no "Expect: 100-continue".
std::unique_ptr<curl_slist, ListDeleter> RequestHeaders(const MultipartForm& form) {
  curl_slist* raw = nullptr;
  raw = curl_slist_append(raw, ("Content-Type: " + form.ContentType()).c_str());
  raw = curl_slist_append(raw, "Proxy-Connection: Keep-Alive");
  raw = curl_slist_append(raw, "Cache-Control: no-cache");
  raw = curl_slist_append(raw, "Pragma: no-cache");
  raw = curl_slist_append(raw, "Expect:");
  return std::unique_ptr<curl_slist, ListDeleter>(raw);
}

// What the request needs kept alive while libcurl works on it.
struct RequestParts {
  std::string url;
  std::string body;
  std::string proxy;  // empty: a direct connection
  std::string systemCaFolder = platform::SystemCertificateFolder();
  std::unique_ptr<curl_slist, ListDeleter> headers;
  char errorText[CURL_ERROR_SIZE] = "";
};

// An empty proxy makes libcurl ignore http_proxy and its relatives.
std::string ProxyUrl(const RequestSettings& settings) {
  const std::optional<Proxy> proxy = settings.connection.ProxyInUse();
  if (!proxy) return {};
  return "http://" + proxy->host + ":" + std::to_string(proxy->port);
}

void SetRequestOptions(CURL* h, RequestParts& parts, const RequestSettings& settings, Transfer& t) {
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, parts.errorText);
  curl_easy_setopt(h, CURLOPT_URL, parts.url.c_str());
  // A request over TLS stays there: a redirect never leads it back to
  // plain HTTP. libcurl checks the server's certificate and name.
  const bool secure = parts.url.rfind("https://", 0) == 0;
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.connection.caFile.empty()) {
    // The extra authorities and the system's store, both trusted.
    curl_easy_setopt(h, CURLOPT_CAINFO, settings.connection.caFile.c_str());
    // A system that keeps its authorities in a store of its own (Windows)
    // names no folder: the TLS layer reads the store by itself.
    if (!parts.systemCaFolder.empty()) {
      curl_easy_setopt(h, CURLOPT_CAPATH, parts.systemCaFolder.c_str());
    }
  }
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, parts.body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(parts.body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, parts.headers.get());
  curl_easy_setopt(h, CURLOPT_REFERER, parts.url.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Kestrova Instalator)");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 15L);
  curl_easy_setopt(h, CURLOPT_POSTREDIR,
                   static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // A floor on the rate: below it for a whole read timeout, the request
  // fails (each byte would otherwise start the read timeout again).
  const auto window =
      std::chrono::ceil<std::chrono::seconds>(settings.connection.readTimeout).count();
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(kMinimumBytesPerSecond));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(window > 0 ? window : 1));
  // Large reads: a quote archive of many megabytes arrives in few steps.
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_PROXY, parts.proxy.c_str());
  if (settings.connection.cookies) settings.connection.cookies->Attach(h);
}

// How the transfer loop ended.
struct LoopEnd {
  bool timedOut = false;
  bool pastDeadline = false;
  std::string multiError;  // libcurl's multi interface failed
  CURLcode code = CURLE_OK;
};

// How long to wait for the socket now: short on the main thread, so the
// event pump runs often, and never past the read timeout.
int WaitMs(const RequestSettings& settings, const Transfer& t) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      settings.connection.readTimeout - (Clock::now() - t.lastData));
  if (t.deadline != Clock::time_point::max()) {
    left = std::min(
        left, std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()));
  }
  int wait = settings.pumpEvents ? kPumpWaitMs : kPlainWaitMs;
  if (left.count() < wait) wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
  return wait;
}

// Drives the transfer until it ends, no data has moved for the read
// timeout or the whole request's deadline has passed, keeping the window
// painted on the main thread.
LoopEnd RunTransfer(CURLM* multi, const RequestSettings& settings, Transfer& t) {
  LoopEnd end;
  t.lastData = Clock::now();
  int running = 1;
  while (running) {
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      end.multiError = curl_multi_strerror(mc);
      return end;
    }
    if (!running) break;
    if (Clock::now() - t.lastData >= settings.connection.readTimeout) {
      end.timedOut = true;
      return end;
    }
    if (Clock::now() >= t.deadline) {
      end.pastDeadline = true;
      return end;
    }
    if (settings.pumpEvents && settings.connection.eventPump) settings.connection.eventPump();
    curl_multi_poll(multi, nullptr, 0, WaitMs(settings, t), nullptr);
  }
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg == CURLMSG_DONE) end.code = msg->data.result;
  }
  return end;
}

std::string ReplyTooLarge(int64_t bound) {
  return "The reply is larger than " + std::to_string(bound) + " bytes.";
}

// The request's result from the way the loop ended and what the transfer saw.
PostResult ResultOf(const LoopEnd& end, Transfer& t, const char* errorText) {
  PostResult result;
  if (!end.multiError.empty()) {
    result.error = end.multiError;
  } else if (end.timedOut) {
    result.error = "Read timed out.";
  } else if (end.pastDeadline) {
    result.error = "The transfer took too long.";
  } else if (t.tooLarge) {
    result.error = ReplyTooLarge(t.settings->maxBody);
  } else if (end.code != CURLE_OK) {
    result.error = !t.sinkFailed         ? (*errorText ? errorText : curl_easy_strerror(end.code))
                   : t.sinkError.empty() ? "Cannot write the reply"
                                         : "Cannot write the reply: " + t.sinkError;
  } else {
    try {
      StartBody(t);  // an empty body still announces itself
    } catch (const std::exception& e) {
      result.error = "Cannot write the reply: " + std::string(e.what());
      return result;
    }
    if (t.errorStatus) {
      result.error = t.statusLine;
    } else if (t.tooLarge) {
      result.error = ReplyTooLarge(t.settings->maxBody);
    } else {
      result.ok = true;
    }
  }
  return result;
}

}  // namespace

PostResult PostForm(const std::string& url, const MultipartForm& form,
                    const RequestSettings& settings, const BodySink& sink) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) {
    PostResult result;
    result.error = "Cannot create the HTTP client";
    return result;
  }
  Transfer t;
  t.sink = &sink;
  t.settings = &settings;
  t.handle = easy.get();
  RequestParts parts;
  parts.url = url;
  parts.body = form.Body();
  t.started = Clock::now();
  t.sent = static_cast<int64_t>(parts.body.size());
  SetDeadline(t, settings.maxBody);  // until the reply announces its length
  parts.proxy = ProxyUrl(settings);
  parts.headers = RequestHeaders(form);
  SetRequestOptions(easy.get(), parts, settings, t);

  curl_multi_add_handle(multi.get(), easy.get());
  const LoopEnd end = RunTransfer(multi.get(), settings, t);
  curl_multi_remove_handle(multi.get(), easy.get());
  return ResultOf(end, t, parts.errorText);
}

}  // namespace kestrova::net
