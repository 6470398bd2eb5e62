// The settings every request to the data server is made with (method,
// headers, redirects, read timeout, cookie store, proxy), and what the two
// threads take them from: the wizard's connection page and the downloader's
// own settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/cookie_store.h"

namespace kestrova::logs {
class WorkerLog;
}

namespace kestrova::net {

/// No data for this long fails a request.
inline constexpr std::chrono::milliseconds kReadTimeout{100000};

/// A proxy text's port: the decimal number it holds, 8080 when it holds none
/// (also when the number is not a port, 0 to 65535).
uint16_t PortFromText(std::string_view text);

struct Proxy {
  std::string host;
  uint16_t port = 0;
  bool operator==(const Proxy&) const = default;
};

/// The transfer progress handlers: work-begin gets the announced body
/// length (0 when the server announces none), work the bytes received so far.
struct TransferProgress {
  std::function<void(int64_t total)> workBegin;
  std::function<void(int64_t received)> work;
};

/// How one request is made. A request without proxy goes direct, whatever
/// the environment (http_proxy and the like) says.
struct RequestSettings {
  std::optional<Proxy> proxy;
  CookieStore* cookies = nullptr;
  std::chrono::milliseconds readTimeout = kReadTimeout;
  /// Set for requests on the main thread: they keep the window painted.
  bool pumpEvents = false;
  TransferProgress progress;
  /// A file of certificate authorities (PEM) trusted besides the system's
  /// for an https:// data server; empty: the system's only.
  std::string extraCaFile;
};

/// The hook a main-thread request calls while it waits, so that the wizard
/// keeps handling its messages (the app plugs Qt's event processing in).
/// An empty function removes it.
void SetEventPump(std::function<void()> pump);
void PumpEvents();

/// The interface thread's connection: the fields of the wizard's connection
/// page (emptied by the wizard whenever its proxy box is not ticked), the
/// proxy box itself, the wizard's cookie manager and its progress handlers.
struct WizardConnection {
  std::string proxyHost;      // edtProxy
  std::string proxyPortText;  // edtPort
  CookieStore* cookie = &TheCookieStore();
  TransferProgress progress;  // the wizard's handlers, for PobierzDoPliku
  std::chrono::milliseconds readTimeout = kReadTimeout;

  /// The proxy of the page: used exactly when a host is filled in.
  std::optional<Proxy> PageProxy() const;
};

/// The downloader's connection settings (UseProxy, ProxyPort, ProxyHost,
/// CookieManager), the log its failure lines go to and its progress handlers.
struct DownloaderConnection {
  bool useProxy = false;
  uint16_t proxyPort = 8080;
  std::string proxyHost;
  CookieStore* cookieManager = &TheCookieStore();
  logs::WorkerLog* log = nullptr;  // null: failure lines are not written
  TransferProgress progress;
  std::chrono::milliseconds readTimeout = kReadTimeout;

  /// The proxy when UseProxy is set (an empty host still means direct).
  std::optional<Proxy> ThreadProxy() const;
};

}  // namespace kestrova::net
