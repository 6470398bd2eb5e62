// Test helper: the real demo data server (build/bin/dataserver) run as a
// child process on a free loopback port, with its own temporary folder and
// request log.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/host_files.h"
#include "support/temporary_folder.h"

namespace kestrova::net::testing {

/// A logged request: KEY=VALUE pairs in the order of the log line.
struct LoggedRequest {
  std::vector<std::pair<std::string, std::string>> items;
  /// The first value of KEY; "" when absent.
  std::string Get(const std::string& key) const;
  bool Has(const std::string& key) const;
  /// The form field names in the order they were sent.
  std::vector<std::string> FieldNames() const;
};

/// A temporary folder removed with everything in it.
class TempDir : public testing_support::TemporaryFolder {
 public:
  TempDir() : TemporaryFolder("kv_net_") {}
};

class DataServerProcess {
 public:
  /// Starts the server with ARGS besides --port 0 and --log; aborts the test
  /// program if it does not come up.
  explicit DataServerProcess(const std::vector<std::string>& args = {});
  ~DataServerProcess();
  DataServerProcess(const DataServerProcess&) = delete;
  DataServerProcess& operator=(const DataServerProcess&) = delete;

  /// "127.0.0.1:PORT", as DataServerHost takes it.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  std::vector<LoggedRequest> Log() const;
  const std::filesystem::path& Dir() const { return dir_.Path(); }

 private:
  TempDir dir_;
  int pid_ = -1;
  int port_ = 0;
};

/// A free TCP port on 127.0.0.1 (closed again, so a child may take it).
int FreePort();

using testing_support::ReadHostFile;

}  // namespace kestrova::net::testing
