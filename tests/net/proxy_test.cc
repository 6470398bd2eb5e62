// Requests through a real proxy server on loopback (Debian's tinyproxy,
// started by the test), from both threads, and the direct connection when
// the proxy box is off.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dataserver_process.h"
#include "net/reply_digest.h"
#include "net/requests.h"
#include "platform/machine.h"

namespace kestrova::net {
namespace {

using testing::DataServerProcess;
using testing::TempDir;

// Sends the wizard's, the downloader's and the file requests to a demo data server, through a
// tinyproxy process started for the test or past it. The fixture starts the proxy, waits until it
// answers and points the machine root at a temporary directory; the test body then fills in the
// connection settings. Which way a request went is read from the server's own log: tinyproxy adds
// a Via header, so its presence means proxied and its absence direct. Log entries are compared by
// position, so the requests must run one after the other.
constexpr char kTinyproxy[] = "/usr/bin/tinyproxy";

// Tries a real TCP connection to loopback and closes it at once without sending anything. It
// serves both as the wait for the proxy's start and as the check that it runs.
bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// tinyproxy in the foreground with a configuration of its own.
class Tinyproxy {
 public:
  Tinyproxy() {
    port_ = testing::FreePort();
    // A tinyproxy started as root drops to nobody, who must still be able to enter this directory
    // and write the log there.
    std::filesystem::permissions(dir_.Path(), std::filesystem::perms::all);
    auto conf = dir_.Path() / "tinyproxy.conf";
    std::ofstream out(conf);
    // Run as root, tinyproxy insists on dropping to a user of its own.
    if (geteuid() == 0) out << "User nobody\nGroup nogroup\n";
    // ViaProxyName fixes the name put into the Via header, which the tests search for.
    out << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 10\n"
        << "Allow 127.0.0.1\nViaProxyName \"tinyproxy\"\nLogLevel Critical\n"
        << "LogFile \"" << (dir_.Path() / "tinyproxy.log").string() << "\"\n";
    // Closing flushes the configuration to disk before the fork, so the child cannot read a
    // half-written file.
    out.close();
    pid_ = fork();
    if (pid_ == 0) {
      // With -d the process stays in the foreground, so pid_ remains the one to signal and wait
      // for. execl returns only on failure, and _exit then ends the child without running the test
      // program's exit handlers.
      execl(kTinyproxy, kTinyproxy, "-d", "-c", conf.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits at most about 5 seconds (100 tries, 50 ms apart). Running out of tries is not reported
    // here; SetUp finds it by asking Running().
    for (int i = 0; i < 100 && !Accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~Tinyproxy() {
    kill(pid_, SIGTERM);
    // Reaps the child, so that it is gone before dir_, destroyed after this body, goes away.
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return port_; }
  bool Running() const { return Accepts(port_); }

 private:
  TempDir dir_;
  int port_ = 0;
  int pid_ = -1;
};

class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kTinyproxy)) {
      GTEST_SKIP() << "tinyproxy is not installed (apt-get install tinyproxy)";
    }
    proxy_ = std::make_unique<Tinyproxy>();
    ASSERT_TRUE(proxy_->Running()) << "tinyproxy did not start";
    std::filesystem::create_directories(machine_.Path() / "drive_c");
    oldRoot_ = platform::Machine::UseRoot(machine_.Path());
  }
  void TearDown() override {
    // TearDown also runs after a skip or a failed start, when the root was not yet replaced and
    // oldRoot_ is still empty.
    if (!oldRoot_.empty()) platform::Machine::UseRoot(oldRoot_);
  }

  static MultipartForm CForm() {
    MultipartForm form;
    form.Add("c", "c");
    return form;
  }

  TempDir machine_;
  std::filesystem::path oldRoot_;
  std::unique_ptr<Tinyproxy> proxy_;
  DataServerProcess server_;
  CookieStore cookies_;
};

TEST_F(ProxyTest, WizardRequestGoesThroughTheProxyOfTheConnectionPage) {
  ConnectionSettings wizard;
  wizard.cookies = &cookies_;
  wizard.useProxy = true;
  wizard.proxyHost = "127.0.0.1";
  wizard.proxyPort = PortFromText(std::to_string(proxy_->Port()));
  std::string reply;
  NET_PobierzForm(server_.Host(), "/Mody/PRO/LstInwUTF.php", CForm(), false, reply, wizard,
                  nullptr);
  // The digest still matches after the trip, so the proxy passed the reply on unaltered.
  EXPECT_TRUE(SprawdzMD5(KeptReply(reply), 0)) << reply;
  auto log = server_.Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].Get("header.Via").find("tinyproxy"), std::string::npos);
  EXPECT_EQ(log[0].Get("field.c"), "c");
}

TEST_F(ProxyTest, DownloaderUsesTheProxyOnlyWithUseProxy) {
  DownloaderRequests downloader;
  downloader.connection.cookies = &cookies_;
  downloader.connection.proxyHost = "127.0.0.1";
  downloader.connection.proxyPort = static_cast<uint16_t>(proxy_->Port());
  MultipartForm form;
  form.Add("a", "1").Add("FILE", "full").Add("DIR", "Akcje").Add("c", "c");
  // Host and port stay set in both rounds and only the flag changes, so log[0] is the proxied
  // request and log[1] the direct one.
  for (bool useProxy : {true, false}) {
    downloader.connection.useProxy = useProxy;
    std::string stream;
    EXPECT_TRUE(PobierzDoStrumienia(server_.Host(), "/Mody/PRO/get_zip_dane_pro.php", form, stream,
                                    downloader));
  }
  auto log = server_.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].Get("header.Via").find("tinyproxy"), std::string::npos);
  EXPECT_FALSE(log[1].Has("header.Via"));
}

TEST_F(ProxyTest, FileRequestUsesTheProxyOnlyWhenTheBoxIsTicked) {
  ConnectionSettings wizard;
  wizard.cookies = &cookies_;
  wizard.useProxy = true;
  wizard.proxyHost = "127.0.0.1";
  wizard.proxyPort = PortFromText(std::to_string(proxy_->Port()));
  MultipartForm form;
  form.Add("a", "1").Add("FILE", "full").Add("DIR", "NC").Add("c", "c");
  EXPECT_EQ(PobierzDoPliku(server_.Host(), "/Mody/PRO/get_zip_dane_pro.php", form, "C:\\a.zip",
                           true, wizard),
            "1");
  // The connection still has useProxy on; the false argument alone makes this request go direct.
  EXPECT_EQ(PobierzDoPliku(server_.Host(), "/Mody/PRO/get_zip_dane_pro.php", form, "C:\\b.zip",
                           false, wizard),
            "1");
  auto log = server_.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].Has("header.Via"));
  EXPECT_FALSE(log[1].Has("header.Via"));
}

}  // namespace
}  // namespace kestrova::net
