// The data server over TLS: the demo server serves HTTPS with a certificate
// made for the test, the updater's downloads run over it when the
// installation trusts that certificate's authority, and a certificate that
// is not trusted fails the requests like a connection failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataserver_process.h"
#include "net/cookie_store.h"
#include "net/group_list.h"
#include "net/reply_digest.h"
#include "net/requests.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::DataServerProcess;
using testing::ReadHostFile;
using testing::TempDir;

// Makes a self-signed certificate valid for a day for the subject NAME and
// the alternative name ALT_NAME ("IP:..." or "DNS:..."); false when openssl
// cannot.
bool MakeCertificate(const std::string& name, const std::string& altName, const fs::path& cert,
                     const fs::path& key) {
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name +
                           " -addext subjectAltName=" + altName + " -keyout '" + key.string() +
                           "' -out '" + cert.string() + "' > /dev/null 2>&1";
  return std::system(make.c_str()) == 0;
}

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A self-signed certificate for 127.0.0.1, valid for a day.
    if (!MakeCertificate("127.0.0.1", "IP:127.0.0.1", Certificate(), Key())) {
      GTEST_SKIP() << "openssl cannot make a certificate";
    }
    server_ = std::make_unique<DataServerProcess>(std::vector<std::string>{
        "--groups", "2", "--tls-cert", Certificate().string(), "--tls-key", Key().string()});
  }
  // The wizard's group list request to ADDRESS, trusting CA_FILE.
  static std::string GroupListOver(const std::string& address, const fs::path& caFile) {
    CookieStore cookies;
    ConnectionSettings connection;
    connection.cookies = &cookies;
    connection.caFile = caFile.string();
    MultipartForm form;
    form.Add("c", "c");
    std::string reply;
    NET_PobierzForm(address, kGroupListPath, form, false, reply, connection, nullptr);
    return reply;
  }
  fs::path Certificate() const { return dir_.Path() / "cert.pem"; }
  fs::path Key() const { return dir_.Path() / "key.pem"; }
  std::string Address() const { return "https://127.0.0.1:" + std::to_string(server_->Port()); }

  // kvdata with ARGUMENTS on a machine of its own against the TLS server,
  // trusting CA_FILE (none when empty); its exit code.
  int Kvdata(const std::string& arguments, const fs::path& caFile) {
    const std::string line = "KESTROVA_ROOT='" + (dir_.Path() / "machine").string() +
                             "' KESTROVA_DATA_SERVER=" + Address() + " KESTROVA_DATA_SERVER_CA='" +
                             caFile.string() + "' '" + KESTROVA_BIN_DIR + "/kvdata' " + arguments +
                             " > '" + (dir_.Path() / "out.txt").string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir_;
  std::unique_ptr<DataServerProcess> server_;
};

// The group list and every group's data arrive over TLS when the
// installation trusts the server's authority.
TEST_F(TlsTest, AnUpdateFromTheDemoServerOverTls) {
  ASSERT_EQ(Kvdata("sync", Certificate()), 0) << ReadHostFile(dir_.Path() / "out.txt");
  ASSERT_EQ(Kvdata("update", Certificate()), 0) << ReadHostFile(dir_.Path() / "out.txt");
  for (const char* group : {"Akcje", "Fundusze_Inwestycyjne"}) {
    EXPECT_TRUE(
        fs::exists(dir_.Path() / "machine/drive_c/ProgramData/Kestrova/Data" / group / "data.db"))
        << group;
  }
  int archives = 0;
  for (const auto& request : server_->Log()) {
    archives += request.Get("path") == "/Mody/PRO/get_zip_dane_pro.php";
  }
  EXPECT_EQ(archives, 2);
}

// A certificate the installation does not trust (here: no extra authority,
// and the system's store does not know it) fails every request the way a
// connection failure does: the text reply is "ERR : ...", which no digest
// check accepts, and the server never sees the request.
TEST_F(TlsTest, ARefusedCertificateFailsLikeAConnectionFailure) {
  EXPECT_EQ(Kvdata("sync", ""), 1);
  CookieStore cookies;
  ConnectionSettings connection;
  connection.cookies = &cookies;
  MultipartForm form;
  form.Add("c", "c");
  std::string reply;
  NET_PobierzForm(Address(), kGroupListPath, form, false, reply, connection, nullptr);
  EXPECT_EQ(reply.rfind("ERR : ", 0), 0u) << reply;
  EXPECT_FALSE(SprawdzMD5(KeptReply(reply), 0));
  EXPECT_TRUE(server_->Log().empty());
}

// A request over TLS stays there: a redirect to plain HTTP (to a server
// that would answer it) is not followed, and fails the request.
TEST_F(TlsTest, ARedirectToPlainHttpIsRefused) {
  DataServerProcess plain({"--groups", "2"});
  DataServerProcess redirecting({"--groups", "2", "--tls-cert", Certificate().string(), "--tls-key",
                                 Key().string(), "--fault", "LstInwUTF.php=redirect*10",
                                 "--redirect-to", "http://" + plain.Host()});
  ASSERT_TRUE(SprawdzMD5(KeptReply(GroupListOver("http://" + plain.Host(), "")), 0));
  const std::size_t plainRequests = plain.Log().size();
  const std::string reply =
      GroupListOver("https://127.0.0.1:" + std::to_string(redirecting.Port()), Certificate());
  EXPECT_EQ(reply.rfind("ERR : ", 0), 0u) << reply;
  EXPECT_EQ(redirecting.Log().size(), 1u);
  EXPECT_EQ(plain.Log().size(), plainRequests) << "the redirect to plain HTTP was followed";
}

// A certificate the installation trusts, but issued for another host name,
// fails the request: the server's name is checked, not only its authority.
TEST_F(TlsTest, ATrustedCertificateForAnotherHostNameIsRefused) {
  const fs::path cert = dir_.Path() / "other.pem", key = dir_.Path() / "other-key.pem";
  ASSERT_TRUE(MakeCertificate("dane.kestrova.example", "DNS:dane.kestrova.example", cert, key));
  DataServerProcess other(
      {"--groups", "2", "--tls-cert", cert.string(), "--tls-key", key.string()});
  const std::string reply =
      GroupListOver("https://127.0.0.1:" + std::to_string(other.Port()), cert);
  EXPECT_EQ(reply.rfind("ERR : ", 0), 0u) << reply;
  EXPECT_NE(reply.find("127.0.0.1"), std::string::npos) << "not refused for its name: " << reply;
  EXPECT_TRUE(other.Log().empty());
}

}  // namespace
}  // namespace kestrova::net
