#include "logs/install_log.h"

#include <fstream>

#include "platform/machine.h"
#include "platform/text_encoding.h"

namespace kestrova::logs {

InstallLog::InstallLog() : lines_{"Instalacja Kestrova PRO", ""} {}

void InstallLog::Append(const std::string& line) { lines_.push_back(line); }

bool InstallLog::SaveTo(const std::string& windowsPath) const {
  std::string content;
  for (const auto& line : lines_) {
    content += platform::Utf8ToCp1250(line);
    content += "\r\n";
  }
  std::ofstream out(platform::HostPath(windowsPath), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.flush();
  return static_cast<bool>(out);
}

InstallLog& TheInstallLog() {
  static InstallLog log;
  return log;
}

void DopiszLog(const std::string& line) { TheInstallLog().Append(line); }

}  // namespace kestrova::logs
