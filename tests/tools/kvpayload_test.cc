// kvpayload, run as the build runs it: the same sources make the same bytes,
// whenever and wherever the build runs, so a program that embeds a payload
// and one that compares with it never see two versions of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "support/host_files.h"
#include "support/temporary_folder.h"

namespace kestrova::tools {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::TemporaryFolder;

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

struct Payload {
  const char* kind;
  const char* entry;  // the archive entry's name, or nothing
  const char* source;
};

void PrintTo(const Payload& payload, std::ostream* out) { *out << payload.kind; }

class KvpayloadTest : public ::testing::TestWithParam<Payload> {
 protected:
  // The payload made in the time zone ZONE into OUT; empty when kvpayload
  // failed.
  std::string Make(const std::string& zone, const fs::path& out) {
    const std::string command = "TZ=" + zone + " " +
                                Quote(fs::path(KESTROVA_BIN_DIR) / "kvpayload") + " " +
                                GetParam().kind + " " + GetParam().entry + " " +
                                Quote(GetParam().source) + " " + Quote(out);
    if (std::system(command.c_str()) != 0) return {};
    return ReadHostFile(out);
  }

  TemporaryFolder folder_{"kvpayload-"};
};

TEST_P(KvpayloadTest, TheSameSourcesMakeTheSameBytesInAnyTimeZoneAndAtAnyTime) {
  const std::string first = Make("UTC", folder_.Path() / "first");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Make("Asia/Tokyo", folder_.Path() / "second"), first);
  EXPECT_EQ(Make("America/Los_Angeles", folder_.Path() / "first"), first) << "made over itself";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, KvpayloadTest,
    ::testing::Values(
        Payload{"agreement-text", "", KESTROVA_SOURCE_DIR "/install/payloads/agreement.txt"},
        Payload{"agreement-html", "", KESTROVA_SOURCE_DIR "/install/payloads/agreement.txt"},
        Payload{"database", "", KESTROVA_SOURCE_DIR "/install/payloads/portfele.sql"},
        Payload{"zip", "AktKVSRV.exe", KESTROVA_BIN_DIR "/../payloads/AktKVSRV.exe"}),
    [](const ::testing::TestParamInfo<Payload>& payload) {
      std::string name = payload.param.kind;
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

}  // namespace
}  // namespace kestrova::tools
