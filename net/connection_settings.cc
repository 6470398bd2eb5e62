#include "net/connection_settings.h"

#include <charconv>

#include "platform/environment.h"

namespace kestrova::net {

uint16_t PortFromText(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "80a" gives 8080, "+80" gives 80.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return 8080;
  }
  return static_cast<uint16_t>(value);
}

std::chrono::milliseconds DefaultReadTimeout() {
  // Read each time a connection's settings are made (rarely), so that no
  // copy of the environment is kept beside the platform's.
  const std::optional<std::string> text =
      platform::EnvironmentValue("KESTROVA_TEST_READ_TIMEOUT_MS");
  unsigned value = 0;
  if (text && !text->empty()) {
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error == std::errc() && end == text->data() + text->size() && value > 0) {
      return std::chrono::milliseconds(value);
    }
  }
  return kReadTimeout;
}

std::optional<Proxy> ConnectionSettings::ProxyInUse() const {
  if (!useProxy || proxyHost.empty()) return std::nullopt;
  return Proxy{proxyHost, proxyPort};
}

}  // namespace kestrova::net
