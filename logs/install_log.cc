#include "logs/install_log.h"

#include "platform/machine.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"

namespace kestrova::logs {

InstallLog::InstallLog(platform::RunIncidents* incidents)
    : incidents_(incidents), lines_{"Instalacja Kestrova PRO", ""} {}

void InstallLog::LogRunIncidents() {
  if (!incidents_) return;
  std::string detail;
  if (incidents_->TakeUnlogged(platform::Incident::RegistryLocked, detail)) {
    Append(kRegistryLockedLine + detail);
  }
  if (incidents_->TakeUnlogged(platform::Incident::DiskFull, detail)) {
    Append(kDiskFullLine + detail);
  }
}

void InstallLog::Append(const std::string& line) { lines_.push_back(line); }

bool InstallLog::SaveTo(const std::string& windowsPath) const {
  std::string content;
  for (const auto& line : lines_) {
    content += platform::Utf8ToCp1250(line);
    content += "\r\n";
  }
  // Replaced whole: a failed save leaves the earlier log as it was.
  std::error_code error;
  return platform::ReplaceFileWith(platform::HostPath(windowsPath), content, error);
}

void InstallLog::DopiszLog(const std::string& line) {
  LogRunIncidents();
  Append(line);
}

void DopiszLog(InstallLog* log, const std::string& line) {
  if (log) log->DopiszLog(line);
}

}  // namespace kestrova::logs
