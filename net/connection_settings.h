// How the setup reaches the data server: its address (DataServerHost) and
// the certificate authorities trusted for it, the proxy of the connection
// page (UseProxy, ProxyHost, ProxyPort), the cookie store both threads share
// (CookieManager) and the read timeout. One record
// for the wizard's requests and the downloader's alike; each caller keeps
// what is its own (its progress handlers, the worker's log) beside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/cookie_store.h"

namespace kestrova::net {

/// No data for this long fails a request.
inline constexpr std::chrono::milliseconds kReadTimeout{100000};

/// The slowest a request may move: fewer bytes a second than this, over a
/// whole read timeout, fail it as a connection failure does (a server that
/// sends one byte a second would otherwise hold the setup for ever). A slow
/// dial-up or mobile link still moves some thousands a second.
inline constexpr int64_t kMinimumBytesPerSecond = 512;

/// The read timeout of a new connection: kReadTimeout, or the milliseconds
/// of KESTROVA_TEST_READ_TIMEOUT_MS when set (tests of slow servers).
std::chrono::milliseconds DefaultReadTimeout();

/// A proxy text's port: the decimal number it holds, 8080 when it holds none
/// (also when the number is not a port, 0 to 65535).
uint16_t PortFromText(std::string_view text);

struct Proxy {
  std::string host;
  uint16_t port = 0;
  bool operator==(const Proxy&) const = default;
};

struct ConnectionSettings {
  std::string host;           // DataServerHost: host[:port], or an address with its scheme
  std::string caFile;         // DataServerCaFile: extra authorities (PEM) for an https:// server
  bool useProxy = false;      // UseProxy: the proxy box cbProxy
  std::string proxyHost;      // ProxyHost: edtProxy
  uint16_t proxyPort = 8080;  // ProxyPort: edtPort as a number (PortFromText)
  /// CookieManager: the run's store, owned by whoever runs the requests;
  /// null sends and keeps no cookies.
  CookieStore* cookies = nullptr;
  std::chrono::milliseconds readTimeout = DefaultReadTimeout();
  /// The run's event pump of the main thread: the wizard's requests call it
  /// while they wait, so that the window keeps handling its messages (the
  /// app plugs Qt's event processing in). The downloader's requests never
  /// call it. Empty: nothing is pumped.
  std::function<void()> eventPump;

  /// The proxy when UseProxy is set and a proxy host is filled in; a request
  /// without one goes direct, whatever the environment (http_proxy and the
  /// like) says.
  std::optional<Proxy> ProxyInUse() const;
};

}  // namespace kestrova::net
