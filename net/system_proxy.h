// ProxySystemu: the system's proxy as the current user's Internet Settings
// give it, for the wizard's connection page.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova::net {

struct SystemProxy {
  bool enabled = false;
  std::string host;
  uint16_t port = 0;
  bool operator==(const SystemProxy&) const = default;
};

/// Reads "ProxyEnable" (1 = enabled) and "ProxyServer" under
/// HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Internet Settings, creating
/// the key when it is missing. A missing "ProxyEnable" reads as a disabled
/// proxy; so does a registry that cannot be opened. An enabled proxy with an
/// empty address gives an empty host and port 0.
SystemProxy ProxySystemu();

/// Host and port of a proxy text: "http://" removed everywhere; the port is
/// the text after the last ":" (8080 when it is not a number), and the first
/// ":" + port text is removed from the host.
SystemProxy SplitProxyText(const std::string& proxyText);

}  // namespace kestrova::net
