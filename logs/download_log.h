// The download log (DownloadLog): a text file with a time stamp on every
// line, indented by the nesting of the downloader's routines. The downloader
// formats each line itself and hands it to the main thread, which writes it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/main_thread.h"

namespace kestrova::logs {

class DownloadLog {
 public:
  /// FILE is the Windows path of the log; MAIN_THREAD writes the lines.
  DownloadLog(std::string windowsPath, platform::MainThread& mainThread);

  /// The file name for a log started now: DATA_DIR + "Log\Install_" +
  /// YYYYMMDD + "_" + the long time with ":" and "-" removed + ".xml".
  static std::string NameFor(const std::string& dataDir);

  /// Writes one line (see the section rules of "<P>" and "</P>"). Called on
  /// the downloader thread; returns when the main thread has written it. A
  /// line that cannot be written is dropped without a message.
  void Write(const std::string& message);

  /// LogDepth: the sections this log has open. The worker that owns the
  /// log writes its lines; another thread may read the depth meanwhile.
  uint16_t Depth() const;
  const std::string& Path() const { return path_; }

 private:
  /// The indented line of MESSAGE, moving the depth past its section marks.
  std::string Indented(const std::string& message);
  void AppendToFile(const std::string& line);

  std::string path_;
  platform::MainThread& mainThread_;
  mutable std::mutex depthMutex_;
  uint16_t depth_ = 0;
};

}  // namespace kestrova::logs
