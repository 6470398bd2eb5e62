// The settings every request to the data server is made with: the
// connection (address and its extra certificate authorities, proxy, cookie
// store, read timeout, the main thread's event pump) and what belongs to the
// one request (whether it pumps, the transfer progress handlers), and what
// the downloader's requests carry besides the connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/connection_settings.h"

namespace kestrova::logs {
class WorkerLog;
}

namespace kestrova::net {

/// The transfer progress handlers: work-begin gets the announced body
/// length (0 when the server announces none), work the bytes received so far.
struct TransferProgress {
  std::function<void(int64_t total)> workBegin;
  std::function<void(int64_t received)> work;
};

/// How one request is made.
struct RequestSettings {
  ConnectionSettings connection;
  /// Set for requests on the main thread: they keep the window painted
  /// with the connection's event pump.
  bool pumpEvents = false;
  TransferProgress progress;
  /// The most bytes the reply body may have (0: no bound); a longer one,
  /// announced or arriving, fails the request.
  int64_t maxBody = 0;
};

/// The downloader's requests: the connection, and what is the worker's own,
/// the log its failure lines go to and its progress handlers.
struct DownloaderRequests {
  ConnectionSettings connection;
  logs::WorkerLog* log = nullptr;  // null: failure lines are not written
  TransferProgress progress;
};

}  // namespace kestrova::net
