#include "logs/download_log.h"

#include <mutex>

#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/text_encoding.h"
#include "platform/user_locale.h"

namespace kestrova::logs {
namespace {

// LogDepth is shared by all lines of the process. The downloader writes the
// lines, but a test or the main thread may read or reset it meanwhile, so it
// is read and changed under its lock.
std::mutex g_depthMutex;
uint16_t g_logDepth = 0;

// The indented line of MESSAGE, moving the depth past its section marks.
std::string Indented(const std::string& message) {
  std::lock_guard lock(g_depthMutex);
  if (message.find("</P>") != std::string::npos) {
    // A closing line without an open section leaves the depth at 0 rather
    // than wrapping the counter round to 65535.
    if (g_logDepth > 0) --g_logDepth;
  }
  std::string line(static_cast<size_t>(g_logDepth) + 1, '\t');
  line += message;
  if (message.find("<P>") != std::string::npos) ++g_logDepth;
  return line;
}

}  // namespace

uint16_t DownloadLog::Depth() {
  std::lock_guard lock(g_depthMutex);
  return g_logDepth;
}

void DownloadLog::ResetDepth() {
  std::lock_guard lock(g_depthMutex);
  g_logDepth = 0;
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
