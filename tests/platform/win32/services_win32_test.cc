// The service control manager behind ServiceManager, on Wine's own manager:
// a service registered with a quoted image path in a folder with a space
// starts, stops on the stop control through the program's stop flag, and
// goes when deleted (a running one only once it has stopped).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/services.h"
#include "platform/win32/services.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// All tests and the cleanup share this one name, and services are registered for the whole
// machine, so two runs at the same time would disturb each other.
constexpr const char* kName = "KestrovaTestSvc";

// The folder of the running test program; stop_control_service.exe has to lie there for SetUp to
// copy it.
fs::path OwnFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// Polls up to 500 times with 20 ms between, about 10 s in all. A service that does not exist has
// no status and counts as not there yet, so the wait then ends in false.
bool WaitForState(ServiceManager& services, ServiceState state) {
  for (int i = 0; i < 500; ++i) {
    auto status = services.Query(kName);
    if (status && status->state == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class Win32ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / "Kestrova Test Service";
    // A "running" or "stopped" file left from an earlier run would let a test pass without the
    // service doing anything, and copy_file fails when its target exists.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    program_ = folder_ / "Stop Control Service.exe";
    fs::copy_file(OwnFolder() / "stop_control_service.exe", program_);
    Remove();
  }
  void TearDown() override {
    // The service goes first, because Windows does not delete the file of a running program. The
    // error code then keeps a leftover file from throwing out of the cleanup.
    Remove();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  void Remove() {
    if (!services_.Exists(kName)) return;
    // The result does not matter: Stop answers false for a service that is not running, and the
    // wait then ends at once. Waiting before Delete matters, because a service deleted while it
    // runs keeps its name until it stops.
    services_.Stop(kName);
    WaitForState(services_, ServiceState::Stopped);
    services_.Delete(kName);
  }
  std::string ImagePath() const {
    // Two quoted parts: the program, then the folder it gets as its first argument and leaves its
    // marker files in. Both contain spaces, so without the quotes the line would be split in the
    // wrong places.
    return "\"" + Narrow(program_.wstring()) + "\" \"" + Narrow(folder_.wstring()) + "\"";
  }

  Win32ServiceManager services_;
  fs::path folder_;
  fs::path program_;
};

TEST_F(Win32ServicesTest, AServiceStartsStopsOnItsFlagAndIsDeleted) {
  ASSERT_TRUE(services_.OpenManager(true));
  EXPECT_FALSE(services_.Exists(kName));
  EXPECT_EQ(services_.Query(kName), std::nullopt);
  ASSERT_TRUE(services_.Create(kName, "Kestrova – usługa testowa", ImagePath(), 0x10, 3));
  EXPECT_FALSE(services_.Create(kName, "again", ImagePath(), 0x10, 3));  // the name is taken
  EXPECT_TRUE(services_.Exists(kName));
  EXPECT_EQ(services_.Query(kName)->state, ServiceState::Stopped);

  bool listed = false;
  for (const ServiceInfo& info : services_.Enumerate()) {
    // Becomes true only if the entry also carries the display name, with its dash and Polish
    // letter intact.
    if (info.name == kName) listed = info.displayName == "Kestrova – usługa testowa";
  }
  EXPECT_TRUE(listed);

  ASSERT_TRUE(services_.Start(kName));
  // A successful Start means that the start was accepted, not that the service is already up, so
  // the state is polled.
  ASSERT_TRUE(WaitForState(services_, ServiceState::Running));
  EXPECT_TRUE(fs::exists(folder_ / "running"));
  EXPECT_FALSE(services_.Start(kName));  // already running

  ASSERT_TRUE(services_.Stop(kName));
  ASSERT_TRUE(WaitForState(services_, ServiceState::Stopped));
  // The program ended its work itself: it saw the flag.
  for (int i = 0; i < 100 && !fs::exists(folder_ / "stopped"); ++i) Sleep(20);
  EXPECT_TRUE(fs::exists(folder_ / "stopped"));
  EXPECT_FALSE(services_.Stop(kName));  // not running

  EXPECT_TRUE(services_.Delete(kName));
  // A stopped service is gone as soon as Delete returns, unlike the running one in the next test.
  EXPECT_FALSE(services_.Exists(kName));
  EXPECT_FALSE(services_.Delete(kName));
}

TEST_F(Win32ServicesTest, ARunningServiceDeletedGoesWhenItStops) {
  // An empty display name is accepted, while the last test shows that an empty image path is not.
  ASSERT_TRUE(services_.Create(kName, "", ImagePath(), 0x10, 3));
  ASSERT_TRUE(services_.Start(kName));
  ASSERT_TRUE(WaitForState(services_, ServiceState::Running));
  EXPECT_TRUE(services_.Delete(kName));
  EXPECT_TRUE(services_.Exists(kName));  // kept while it runs
  ASSERT_TRUE(services_.Stop(kName));
  // The entry goes only after the program has ended, some time after Stop returns, so this polls
  // for up to 250 × 20 ms, or 5 s.
  for (int i = 0; i < 250 && services_.Exists(kName); ++i) Sleep(20);
  EXPECT_FALSE(services_.Exists(kName));
}

TEST_F(Win32ServicesTest, NamesThatReachIntoAnotherKeyAreRefused) {
  // A service's settings lie in a registry key of its name, so a backslash would lead into a key
  // below or beside it. Such names and the empty one are refused.
  EXPECT_FALSE(services_.Create("a\\b", "x", ImagePath(), 0x10, 3));
  EXPECT_FALSE(services_.Exists(""));
  EXPECT_FALSE(services_.Start("..\\x"));
  // Here the name is good and free; the empty image path alone is the reason for the refusal.
  EXPECT_FALSE(services_.Create(kName, "x", "", 0x10, 3));
}

}  // namespace
}  // namespace kestrova::platform
