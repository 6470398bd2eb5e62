#include "net/request_settings.h"

#include <charconv>
#include <mutex>

namespace kestrova::net {
namespace {

std::mutex g_pumpMutex;
std::function<void()> g_pump;

}  // namespace

uint16_t PortFromText(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return 8080;
  }
  return static_cast<uint16_t>(value);
}

void SetEventPump(std::function<void()> pump) {
  std::lock_guard lock(g_pumpMutex);
  g_pump = std::move(pump);
}

void PumpEvents() {
  std::function<void()> pump;
  {
    std::lock_guard lock(g_pumpMutex);
    pump = g_pump;
  }
  if (pump) pump();
}

std::optional<Proxy> WizardConnection::PageProxy() const {
  if (proxyHost.empty()) return std::nullopt;
  return Proxy{proxyHost, PortFromText(proxyPortText)};
}

std::optional<Proxy> DownloaderConnection::ThreadProxy() const {
  if (!useProxy || proxyHost.empty()) return std::nullopt;
  return Proxy{proxyHost, proxyPort};
}

}  // namespace kestrova::net
