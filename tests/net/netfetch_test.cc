// netfetch, run as a program against the demo data server: a binary request
// that fails says why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/dataserver_process.h"

namespace kestrova::net::testing {
namespace {

// Runs the netfetch binary through a shell and checks its exit code, output and error text, once
// for each way a request can go wrong and once for a request that succeeds. The helpers build a
// quoted command line, send stderr to a file and read stdout from a pipe, so the two streams can
// be judged apart.
struct ProgramRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Closes the quote, adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

ProgramRun Netfetch(const std::vector<std::string>& args, const TempDir& dir) {
  const std::string errFile = (dir.Path() / "stderr.txt").string();
  std::string command = ShellQuote(std::string(KESTROVA_BIN_DIR) + "/netfetch");
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " 2>" + ShellQuote(errFile);
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  // A run that never started keeps code -1, which no assertion below accepts.
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadHostFile(errFile);
  return run;
}

TEST(NetfetchTest, AFailedBinaryRequestNamesItsReason) {
  TempDir dir;
  const struct {
    const char* fault;  // nullptr: no server listens at all
    const char* reason;
  } cases[] = {
      {"get_zip_dane_pro.php=status:500", "HTTP/1.1 500 Internal Server Error"},
      {"get_zip_dane_pro.php=empty", "the reply is empty"},
      {"get_zip_dane_pro.php=drop", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    // Without a fault this free port stays in use as the host, so the connection finds no
    // listener.
    std::string host = "127.0.0.1:" + std::to_string(FreePort());
    std::vector<std::string> serverArgs;
    if (c.fault) serverArgs = {"--fault", c.fault};
    std::unique_ptr<DataServerProcess> server;
    if (c.fault) {
      server = std::make_unique<DataServerProcess>(serverArgs);
      host = server->Host();
    }
    ProgramRun run = Netfetch({host, "/Mody/PRO/get_zip_dane_pro.php", "DIR=NC"}, dir);
    const std::string label = c.fault ? c.fault : "no server";
    EXPECT_EQ(run.code, 1) << label;
    const std::string prefix = "netfetch: the request failed: ";
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << label << ": " << run.err;
    // The extra 1 allows for a closing newline. Where the expected reason is "", the find below
    // matches any text, so this length check is what demands a reason.
    EXPECT_GT(run.err.size(), prefix.size() + 1) << label << ": no reason given";
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << label << ": " << run.err;
  }

  DataServerProcess server;
  ProgramRun fine = Netfetch({server.Host(), "/Mody/PRO/get_zip_dane_pro.php", "DIR=NC"}, dir);
  EXPECT_EQ(fine.code, 0);
  EXPECT_EQ(fine.err, "");
  EXPECT_GT(std::stoul(fine.out), 0u);
}

}  // namespace
}  // namespace kestrova::net::testing
