// Test helper: a download log written through the real writer into a
// temporary machine root, read back as the lines the downloader wrote
// (without time stamps and indentation).
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/quote_test_archives.h"
#include "logs/download_log.h"
#include "logs/worker_log.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/text_encoding.h"

namespace kestrova::testing {

class LogCapture {
 public:
  /// Uses ROOT as the machine root while it lives.
  explicit LogCapture(const fs::path& root, bool detailed = true)
      : previousRoot_((fs::create_directories(root / "drive_c"), platform::Machine::UseRoot(root))),
        writer_("C:\\download.log", mainThread_),
        log_(&writer_, detailed, detailed) {}
  ~LogCapture() { platform::Machine::UseRoot(previousRoot_); }

  logs::WorkerLog& Log() { return log_; }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(platform::HostPath("C:\\download.log"), std::ios::binary);
    std::string raw;
    while (std::getline(in, raw)) {
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string line = platform::Cp1250ToUtf8(raw);
      size_t tab = line.find('\t');
      line = tab == std::string::npos ? line : line.substr(line.find_first_not_of('\t', tab));
      lines.push_back(line);
    }
    return lines;
  }

  /// The lines that begin with PREFIX.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& l : Lines()) {
      if (l.rfind(prefix, 0) == 0) found.push_back(l);
    }
    return found;
  }

 private:
  fs::path previousRoot_;
  platform::QueuedMainThread mainThread_;
  logs::DownloadLog writer_;
  logs::WorkerLog log_;
};

}  // namespace kestrova::testing
