#include "logs/download_log.h"

#include <fstream>

#include "platform/machine.h"
#include "platform/text_encoding.h"
#include "platform/user_locale.h"

namespace kestrova::logs {
namespace {

// LogDepth is shared by all lines of the process; only the downloader
// thread writes lines, so it needs no lock.
uint16_t g_logDepth = 0;

}  // namespace

uint16_t DownloadLog::Depth() { return g_logDepth; }

void DownloadLog::ResetDepth() { g_logDepth = 0; }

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
  if (message.find("</P>") != std::string::npos) {
    // A closing line without an open section leaves the depth at 0 rather
    // than wrapping the counter round to 65535.
    if (g_logDepth > 0) --g_logDepth;
  }
  std::string line(static_cast<size_t>(g_logDepth) + 1, '\t');
  line += message;
  if (message.find("<P>") != std::string::npos) ++g_logDepth;
  mainThread_.RunAndWait([&] { AppendToFile(line); });
}

void DownloadLog::AppendToFile(const std::string& line) {
  std::tm now = platform::LocalNow();
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &now);  // the YYYY-MM-DD date text
  std::string stamped =
      std::string(date) + " " + platform::TheUserLocale().FormatLongTime(now) + " " + line;
  std::ofstream out(platform::HostPath(path_), std::ios::binary | std::ios::app);
  if (!out) return;
  std::string bytes = platform::Utf8ToCp1250(stamped) + "\r\n";
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
}

}  // namespace kestrova::logs
