#include "install/process_utils.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/emulated/windows.h"
#include "platform/facilities.h"
#include "platform/host_processes.h"
#include "support/fakes/fake_processes.h"
#include "support/fakes/fake_windows.h"
#include "support/scratch_machine.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;
using testing_support::ChildProcess;
using testing_support::ScratchMachine;

// The first process of that image; another test's process of the same name
// may come first, so a different answer must at least bear the name.
void ExpectFinds(const std::string& asked, const std::string& image, pid_t child) {
  std::optional<uint32_t> pid = ZnajdzProces(asked);
  // A fatal failure leaves only this helper: it protects the dereference below, while the calling
  // test goes on to its next lookup.
  ASSERT_TRUE(pid.has_value()) << asked;
  if (*pid != static_cast<uint32_t>(child)) {
    EXPECT_EQ(pf::HostImageName(*pid), image);
  }
}

TEST(ZnajdzProcesTest, FindsRealProcessesByWholeImageNameWhateverTheCase) {
  ScratchMachine machine;
  pf::HostProcesses host;
  pf::ScopedFacilities use({.processes = &host});
  auto kestro = machine.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe");
  auto updater = machine.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\Aktualizator.exe");
  ChildProcess main(kestro, {"30"});
  ChildProcess update(updater, {"30"});
  // Until a child has executed its program it still carries the test binary's image, and a lookup
  // by the new name could miss it.
  ASSERT_TRUE(main.WaitUntilExecuted(kestro));
  ASSERT_TRUE(update.WaitUntilExecuted(updater));

  ExpectFinds("kestro.exe", "Kestro.exe", main.pid());
  ExpectFinds("KESTRO.EXE", "Kestro.exe", main.pid());
  // 16 characters: more than the kernel's short name keeps.
  ExpectFinds("aktualizator.exe", "Aktualizator.exe", update.pid());
  // A prefix must not match. These 15 characters are exactly what the kernel's short name would
  // keep of the 16-character image name, so a comparison with that name alone would wrongly
  // succeed.
  EXPECT_FALSE(ZnajdzProces("Aktualizator.ex").has_value());
  EXPECT_FALSE(ZnajdzProces("Kestro").has_value());
}

TEST(ZnajdzProcesTest, FirstEqualEntryWinsAndAFailedSnapshotFindsNothing) {
  pf::FakeProcesses fake;
  fake.running = {{10, "Aktualizator.exe"}, {20, "kestro.EXE"}, {30, "Kestro.exe"}};
  pf::ScopedFacilities use({.processes = &fake});
  // Entries 20 and 30 both match when case is ignored; the earlier one in the snapshot is
  // returned.
  EXPECT_EQ(ZnajdzProces("Kestro.exe"), 20u);
  EXPECT_EQ(ZnajdzProces("Żółw.exe"), std::nullopt);
  fake.running.push_back({40, "ŻÓŁW.EXE"});
  EXPECT_EQ(ZnajdzProces("żółw.exe"), 40u);  // Polish letters fold as well
  // The matching entries are still listed, so the empty result comes from the failed snapshot
  // alone.
  fake.snapshotFails = true;
  EXPECT_EQ(ZnajdzProces("Kestro.exe"), std::nullopt);
}

TEST(ZakonczProcesTest, EndsARealProcess) {
  ScratchMachine machine;
  pf::HostProcesses host;
  pf::ScopedFacilities use({.processes = &host});
  auto program = machine.InstallSleep("C:\\Kestro.exe");
  ChildProcess child(program, {"30"});
  ASSERT_TRUE(child.WaitUntilExecuted(program));
  uint32_t pid = static_cast<uint32_t>(child.pid());

  EXPECT_TRUE(ZakonczProces(pid));
  // Reaping must precede the second call: until then the ended child stays a zombie and its
  // identifier still exists.
  int status = child.Reap();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(ZakonczProces(pid));  // gone: cannot be opened
}

TEST(ZakonczProcesTest, UnopenableIsFalseAndARefusalIsRaised) {
  pf::FakeProcesses fake;
  fake.running = {{7, "Kestro.exe"}, {8, "AktKVSRV.exe"}};
  // The two failures differ: a process that cannot be opened gives false, while one that opens but
  // refuses termination raises OsError.
  fake.unopenable = {7};
  fake.refused = {8};
  pf::ScopedFacilities use({.processes = &fake});
  EXPECT_FALSE(ZakonczProces(7));
  EXPECT_THROW(ZakonczProces(8), pf::OsError);
  EXPECT_TRUE(fake.terminated.empty());
}

TEST(ZamknijOknoTest, ClosesTheWindowOrEndsItsProgram) {
  struct Case {
    const char* what;
    bool windowExists;
    bool closes;
    uint32_t pid;
    bool refused;
    size_t closeRequests;
    std::vector<uint32_t> terminated;
  } cases[] = {
      {"no window", false, true, 50, false, 0, {}},
      {"closes when asked", true, true, 50, false, 1, {}},
      {"ignores the request", true, false, 50, false, 1, {50}},
      {"owner unknown", true, false, 0, false, 1, {}},
      {"termination refused", true, false, 50, true, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pf::FakeWindowSystem windows;
    pf::FakeProcesses processes;
    processes.running = {{50, "Kestro.exe"}};
    if (c.refused) processes.refused = {50};
    if (c.windowExists) {
      windows.Add("TAktualizator", 51, true);  // another class stays alone
      windows.Add("TKESTROGL", c.pid, c.closes);
    }
    pf::ScopedFacilities use({.processes = &processes, .windows = &windows});
    // In the last row ending process 50 is refused, which ZakonczProces reports by throwing; that
    // exception must not leave ZamknijOkno.
    EXPECT_NO_THROW(ZamknijOkno("TKESTROGL"));
    // The fatal check keeps the index below within the vector.
    ASSERT_EQ(windows.closeRequests.size(), c.closeRequests);
    if (c.closeRequests) {
      EXPECT_EQ(windows.closeRequests[0].timeoutMs, 5000);
    }
    EXPECT_EQ(processes.terminated, c.terminated);
  }
}

TEST(ZamknijOknoTest, WithoutADisplayReturnsAtOnce) {
  pf::NoWindows none;
  pf::FakeProcesses processes;
  pf::ScopedFacilities use({.processes = &processes, .windows = &none});
  ZamknijOkno("TKESTROGL");
  EXPECT_EQ(processes.snapshots, 0);
  EXPECT_TRUE(processes.terminated.empty());
}

}  // namespace
}  // namespace kestrova::install
