// The setup program as the host sees it: run unattended into a pipe, under
// a creation mask, from a relative machine root. The programs it starts must
// not hold the caller's pipe, the files it makes must honour the mask, and
// the machine must stay the one named when it started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/dataserver_process.h"
#include "platform/instance_lock.h"
#include "platform/machine.h"
#include "support/program_runs.h"
#include "support/scratch_machine.h"
#include "support/temporary_folder.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The setup run with ARGUMENT in the folder DIRECTORY under the creation
// mask MASK, its standard output and error into one pipe, as
// `Instalator /Repair 2>&1 | tail` runs it.
class PipedSetup {
 public:
  PipedSetup(const std::string& root, const std::string& host, const std::string& argument,
             const fs::path& directory, mode_t mask) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      umask(mask);
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("KESTROVA_ROOT", root.c_str(), 1);
      setenv("KESTROVA_ASSUME", "yes", 1);
      setenv("KESTROVA_DATA_SERVER", host.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("KESTROVA_TEST_FINISH_DELAY_MS", "200", 1);
      setenv("BROWSER", "true", 1);
      const std::string program = std::string(KESTROVA_BIN_DIR) + "/Instalator";
      execl(program.c_str(), "Instalator", argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    reader_ = fds[0];
  }
  ~PipedSetup() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_ >= 0) close(reader_);
  }

  /// The setup's exit code within TIMEOUT; nothing while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_) {
      Drain(0);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      Drain(20);
    }
    return code_;
  }

  /// True when the pipe's last writer closed it within TIMEOUT.
  bool PipeClosesWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Drain(20);
    }
    return true;
  }

  const std::string& Output() const { return output_; }

 private:
  void Drain(int waitMs) {
    if (closed_ || reader_ < 0) return;
    pollfd item{reader_, POLLIN, 0};
    if (poll(&item, 1, waitMs) <= 0) return;
    char buffer[4096];
    const ssize_t got = read(reader_, buffer, sizeof buffer);
    if (got > 0) output_.append(buffer, static_cast<size_t>(got));
    if (got == 0) closed_ = true;
  }

  pid_t pid_ = -1;
  int reader_ = -1;
  bool ended_ = false;
  bool closed_ = false;
  int code_ = -1;
  std::string output_;
};

// The process the machine ROOT records for the service NAME, when it runs.
std::optional<pid_t> ServiceProcess(const fs::path& root, const std::string& name) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(root / "services" / (name + ".run"));
    pid_t pid = 0;
    if (in >> pid && pid > 0 && kill(pid, 0) == 0) return pid;
    usleep(50 * 1000);
  }
  return std::nullopt;
}

// A data server that publishes two small program files.
class InstalatorHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Kestro.exe", "Aktualizator.exe"}) {
      std::ofstream(components_.Path() / name) << "#!/bin/sh\nexit 0\n";
      fs::permissions(components_.Path() / name, fs::perms::owner_all);
    }
    server_.emplace(std::vector<std::string>{"--groups", "2", "--instruments", "3", "--days", "20",
                                             "--components", components_.Path().string()});
  }
  void TearDown() override {
    for (const fs::path& root : machines_) testing_support::ScratchMachine::EndProgramsBelow(root);
  }
  // A machine whose programs are ended when the test ends.
  fs::path Machine(const fs::path& root) {
    machines_.push_back(root);
    return root;
  }

  testing_support::TemporaryFolder components_{"kv_host_components_"};
  testing_support::TemporaryFolder folder_{"kv_host_"};
  std::optional<net::testing::DataServerProcess> server_;
  std::vector<fs::path> machines_;
};

// `Instalator /Repair 2>&1 | tail` returns: the updater service the setup
// starts (and every other program) runs with its standard streams on
// /dev/null, so the pipe closes when the setup ends, while the service runs on.
TEST_F(InstalatorHostTest, RepairIntoAPipeClosesThePipeWhileTheServiceRunsOn) {
  const fs::path root = Machine(folder_.Path() / "machine");
  PipedSetup setup(root.string(), server_->Host(), "/Repair", folder_.Path(), 022);
  ASSERT_EQ(setup.Wait(3min), 0) << setup.Output();
  EXPECT_TRUE(setup.PipeClosesWithin(5s)) << "a program the setup started holds the pipe";
  EXPECT_TRUE(ServiceProcess(root, "kvupd_svc")) << "the updater service does not run";
}

// With the creation mask 022 no file the installation leaves under the
// machine root is writable by others: data.db, install.log, portfele.db,
// Licencja.txt, the kept copies, the shortcuts, the hives, the service state.
TEST_F(InstalatorHostTest, AnInstallationUnderMask022LeavesNoFileWritableByOthers) {
  const fs::path root = Machine(folder_.Path() / "machine");
  PipedSetup setup(root.string(), server_->Host(), "/Repair", folder_.Path(), 022);
  ASSERT_EQ(setup.Wait(3min), 0) << setup.Output();
  std::vector<std::string> writable;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    struct stat st;
    if (lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    files += S_ISREG(st.st_mode);
    if (st.st_mode & S_IWOTH) writable.push_back(it->path().lexically_relative(root).string());
  }
  EXPECT_GT(files, 10);
  EXPECT_TRUE(fs::exists(root / "drive_c/ProgramData/Kestrova/install.log"));
  EXPECT_EQ(writable, std::vector<std::string>{});
}

// A relative machine root names the folder the setup started in, for the
// whole run: the setup changes its current folder to the installation
// directory later, and the service registration must not land in a second
// machine there.
TEST_F(InstalatorHostTest, ARelativeRootStaysTheMachineTheSetupStartedOn) {
  const fs::path root = Machine(folder_.Path() / "relm");
  PipedSetup setup("relm", server_->Host(), "/Repair", folder_.Path(), 022);
  ASSERT_EQ(setup.Wait(3min), 0) << setup.Output();
  const fs::path install = root / "drive_c/Program Files/Norvik/Kestrova";
  EXPECT_TRUE(fs::exists(install / "AktKVSRV.exe"));
  EXPECT_FALSE(fs::exists(install / "relm")) << "a second machine inside the installation";
  EXPECT_TRUE(ServiceProcess(root, "kvupd_svc")) << "the service is not on the machine";
}

// A root that names a file is refused with a message that says so.
TEST_F(InstalatorHostTest, ARootThatNamesAFileEndsWithAClearMessage) {
  const fs::path file = folder_.Path() / "not-a-folder";
  std::ofstream(file) << "x";
  PipedSetup setup(file.string(), server_->Host(), "/Repair", folder_.Path(), 022);
  ASSERT_EQ(setup.Wait(1min), 1);
  ASSERT_TRUE(setup.PipeClosesWithin(5s));
  EXPECT_NE(setup.Output().find(file.string() + " (KESTROVA_ROOT) is not a folder"),
            std::string::npos)
      << setup.Output();
  EXPECT_EQ(fs::file_size(file), 1u);
}

// One setup at a time per machine: while another setup holds the machine a
// repair waits, and goes on as soon as the other ends; one that waited past
// its bound ends with 1 and a message, having touched nothing.
TEST_F(InstalatorHostTest, ASecondSetupWaitsForTheFirstAndGivesUpAfterItsBound) {
  const fs::path root = Machine(folder_.Path() / "machine");
  fs::create_directories(root);
  std::optional<platform::InstanceLock> first;
  {
    platform::ScopedMachineRoot machine(root);
    first = platform::InstanceLock::TryAcquire("Instalator");
  }
  ASSERT_TRUE(first);
  setenv("KESTROVA_TEST_SETUP_WAIT_MS", "1500", 1);
  {
    PipedSetup refused(root.string(), server_->Host(), "/Repair", folder_.Path(), 022);
    EXPECT_EQ(refused.Wait(1min), 1) << refused.Output();
    EXPECT_NE(refused.Output().find("Na tym komputerze działa już inna instalacja programu."),
              std::string::npos)
        << refused.Output();
  }
  EXPECT_FALSE(fs::exists(root / "drive_c/Program Files/Norvik/Kestrova"));
  EXPECT_FALSE(fs::exists(root / "drive_c/ProgramData/Kestrova"));

  setenv("KESTROVA_TEST_SETUP_WAIT_MS", "60000", 1);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    first.reset();
  });
  PipedSetup waited(root.string(), server_->Host(), "/Repair", folder_.Path(), 022);
  const std::optional<int> code = waited.Wait(3min);
  release.join();
  unsetenv("KESTROVA_TEST_SETUP_WAIT_MS");
  EXPECT_EQ(code, 0) << waited.Output();
  EXPECT_TRUE(fs::exists(root / "drive_c/Program Files/Norvik/Kestrova/AktKVSRV.exe"));
}

// A repair whose files cannot be laid out (a file where the vendor folder
// must go) stops and ends with 1 at once; it does not wait for a download
// that never starts.
TEST_F(InstalatorHostTest, ARepairThatCannotLayOutItsFilesEndsWith1) {
  const fs::path root = Machine(folder_.Path() / "machine");
  fs::create_directories(root / "drive_c/Program Files");
  std::ofstream(root / "drive_c/Program Files/Norvik") << "plik";
  PipedSetup setup(root.string(), server_->Host(), "/Repair", folder_.Path(), 022);
  EXPECT_EQ(setup.Wait(1min), 1) << setup.Output();
  EXPECT_FALSE(fs::exists(root / "drive_c/ProgramData/Kestrova/Data"));
}

}  // namespace
}  // namespace kestrova::app
