#include "logs/download_log.h"

#include <mutex>

#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/text_encoding.h"
#include "platform/user_locale.h"

namespace kestrova::logs {

std::string DownloadLog::Indented(const std::string& message) {
  std::lock_guard lock(depthMutex_);
  if (message.find("</P>") != std::string::npos) {
    // A closing line without an open section leaves the depth at 0 rather
    // than wrapping the counter round to 65535.
    if (depth_ > 0) --depth_;
  }
  std::string line(static_cast<size_t>(depth_) + 1, '\t');
  line += message;
  if (message.find("<P>") != std::string::npos) ++depth_;
  return line;
}

uint16_t DownloadLog::Depth() const {
  std::lock_guard lock(depthMutex_);
  return depth_;
}

DownloadLog::DownloadLog(std::string windowsPath, platform::MainThread& mainThread)
    : path_(std::move(windowsPath)), mainThread_(mainThread) {}

std::string DownloadLog::NameFor(const std::string& dataDir) {
  std::tm now = platform::LocalNow();
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &now);
  std::string time;
  for (char c : platform::TheUserLocale().FormatLongTime(now)) {
    if (c != ':' && c != '-') time += c;
  }
  return dataDir + "Log\\Install_" + date + "_" + time + ".xml";
}

void DownloadLog::Write(const std::string& message) {
  const std::string line = Indented(message);
  mainThread_.RunAndWait([&] { AppendToFile(line); });
}

void DownloadLog::AppendToFile(const std::string& line) {
  std::tm now = platform::LocalNow();
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &now);  // the YYYY-MM-DD date text
  std::string stamped =
      std::string(date) + " " + platform::TheUserLocale().FormatLongTime(now) + " " + line;
  std::error_code ignored;  // a line that cannot be written is dropped
  platform::AppendToFile(platform::HostPath(path_), platform::Utf8ToCp1250(stamped) + "\r\n",
                         ignored);
}

}  // namespace kestrova::logs
