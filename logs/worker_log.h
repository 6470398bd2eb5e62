// The downloader's log hand-off (Loguj) with the two settings that decide
// which lines reach the download log: section lines ("<P>" / "</P>" + a
// routine's name) when DetailedLog or SectionLog is set, failure lines
// ("EXCEPT ...") always, detailed lines only with DetailedLog.
#pragma once

#include <string>

#include "logs/download_log.h"

namespace kestrova::logs {

class WorkerLog {
 public:
  /// WRITER may be null: then nothing is written (a run without a log).
  WorkerLog(DownloadLog* writer, bool detailedLog, bool sectionLog)
      : writer_(writer), detailed_(detailedLog), sections_(sectionLog) {}

  void Section(const std::string& line) {
    if (detailed_ || sections_) Loguj(line);
  }
  void Failure(const std::string& line) { Loguj(line); }
  void Detail(const std::string& line) {
    if (detailed_) Loguj(line);
  }

  bool DetailedLog() const { return detailed_; }
  bool SectionLog() const { return sections_; }

  /// Writes the line whatever its kind.
  void Loguj(const std::string& line) {
    if (writer_) writer_->Write(line);
  }

 private:
  DownloadLog* writer_;
  bool detailed_;
  bool sections_;
};

}  // namespace kestrova::logs
