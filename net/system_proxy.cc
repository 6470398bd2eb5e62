/*
 * Takes the current user's proxy from the registry and splits its address into host and port.
 * ProxySystemu passes the "ProxyServer" text to SplitProxyText once "ProxyEnable" proves to be the
 * DWORD 1. A disabled proxy and a registry error both come back as a default SystemProxy.
 */
#include "net/system_proxy.h"

#include "net/request_settings.h"
#include "platform/facilities.h"
#include "platform/registry.h"

namespace kestrova::net {
namespace {

constexpr char kInternetSettings[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

void RemoveAll(std::string& text, const std::string& what) {
  // The search resumes at the cut, so adjacent copies go too; an empty WHAT would loop forever.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
}

}  // namespace

SystemProxy SplitProxyText(const std::string& proxyText) {
  SystemProxy proxy;
  if (proxyText.empty()) return proxy;
  std::string host = proxyText;
  RemoveAll(host, "http://");
  size_t colon = proxyText.rfind(':');
  std::string portText = colon == std::string::npos ? proxyText : proxyText.substr(colon + 1);
  proxy.port = PortFromText(portText);
  if (size_t at = host.find(":" + portText); at != std::string::npos) {
    host.erase(at, portText.size() + 1);
  }
  proxy.host = host;
  return proxy;
}

SystemProxy ProxySystemu() {
  SystemProxy result;
  try {
    platform::Registry& registry = *platform::Os().registry;
    registry.CreateKey(platform::RootKey::CurrentUser, kInternetSettings);
    auto enable =
        registry.ReadValue(platform::RootKey::CurrentUser, kInternetSettings, "ProxyEnable");
    // A missing or non-numeric "ProxyEnable" is a disabled proxy.
    if (!enable || enable->kind != platform::ValueKind::Dword || enable->dword != 1) {
      return result;
    }
    std::string text = platform::ReadString(registry, platform::RootKey::CurrentUser,
                                            kInternetSettings, "ProxyServer")
                           .value_or("");
    result = SplitProxyText(text);
    // Set after the split, whose result replaces the whole struct, flag included.
    result.enabled = true;
  } catch (const platform::RegistryError&) {
    return SystemProxy{};
  }
  return result;
}

}  // namespace kestrova::net
