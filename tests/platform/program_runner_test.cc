#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/emulated/host_program_runner.h"
#include "platform/emulated/host_spawn.h"
#include "support/fakes/fake_program_runner.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchMachine;

TEST(CommandLineTest, SplitsAsWindowsDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {R"("C:\Program Files\x.exe" /install)", {R"(C:\Program Files\x.exe)", "/install"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"(C:\dir\ "x\"y")", {R"(C:\dir\)", R"(x"y)"}},
      {R"("a\\" b)", {R"(a\)", "b"}},
      {R"("" x)", {"", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
  }
}

// The program is empty when the line names nothing to run, either because it is blank or because
// nothing follows /c. In the Kestro.exe case the backslash before the last quote makes that quote
// part of the argument, so the argument ends in a quote instead of a backslash.
TEST(CommandLineTest, CmdSlashCStandsForTheProgramItRuns) {
  struct Case {
    const char* line;
    std::optional<std::string> program;
    std::vector<std::string> arguments;
  } cases[] = {
      {"cmd.exe /c AktKVSRV /install /silent", "AktKVSRV", {"/install", "/silent"}},
      {"CMD /C \"Kestro.exe\"", "Kestro.exe", {}},
      {"C:\\Windows\\System32\\cmd.exe /c a b", "a", {"b"}},
      {"Kestro.exe \"C:\\ProgramData\\Kestrova\\\"", "Kestro.exe", {"C:\\ProgramData\\Kestrova\""}},
      {"cmd.exe /c", std::nullopt, {}},
      {"   ", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto parsed = ParseCommandLine(c.line);
    ASSERT_EQ(parsed.has_value(), c.program.has_value());
    // Both sides are empty here, so there is nothing more to compare.
    if (!parsed) continue;
    EXPECT_EQ(parsed->program, *c.program);
    EXPECT_EQ(parsed->arguments, c.arguments);
  }
}

// A program that writes its folder, the machine it was given and its
// arguments, one a line, to "report.txt" beside it.
constexpr const char* kReporter =
    "#!/bin/sh\n"
    "PATH=/usr/bin:/bin\n"
    "out=\"${0%/*}/report\"\n"
    "printf '%s\\n' \"$PWD\" \"$KESTROVA_ROOT\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" "
    "\"$out.txt\"\n";

// The current directory and PATH belong to the whole process, so both are saved before each test
// and put back after it. Otherwise one test would change how the next one finds its programs.
class ProgramRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = fs::current_path();
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the process has left the scratch machine
    // by the time machine_ goes.
    fs::current_path(oldCwd_);
    setenv("PATH", oldPath_.c_str(), 1);
  }
  fs::path WriteScript(const std::string& windowsPath, const std::string& text) {
    fs::path host = machine_.Host(windowsPath);
    fs::create_directories(host.parent_path());
    // The temporary stream closes at the end of this statement. That matters because Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream(host) << text;
    fs::permissions(host, fs::perms::owner_all);
    return host;
  }
  // The lines the reporter wrote; empty when it did not run within 10 s.
  std::vector<std::string> Report(const fs::path& folder) {
    fs::path file = folder / "report.txt";
    // The reporter writes report.tmp and then renames it, so once report.txt exists it is
    // complete.
    for (int i = 0; i < 1000 && !fs::exists(file); ++i) usleep(10000);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  ScratchMachine machine_;
  HostProgramRunner runner_{Machine(machine_.Root())};
  fs::path oldCwd_;
  std::string oldPath_;
};

TEST_F(ProgramRunnerTest, CmdRunsTheProgramWithExeAddedInTheCurrentDirectory) {
  const std::string dir = "C:\\Program Files\\Norvik\\Kestrova";
  fs::path program = WriteScript(dir + "\\AktKVSRV.exe", kReporter);
  ASSERT_TRUE(runner_.SetCurrentDirectory("c:\\program files\\norvik\\kestrova\\"));
  // The folder comes back in its spelling on disk and without the final separator, although it was
  // set in lower case with one.
  EXPECT_EQ(runner_.CurrentDirectory(), dir);

  ASSERT_TRUE(runner_.WinExec("cmd.exe /c AktKVSRV /install /silent", ShowState::Hidden));
  // One line each for the working folder, the machine root from the environment, and the two
  // arguments. The name AktKVSRV was found as AktKVSRV.exe.
  std::vector<std::string> expected{program.parent_path().string(), machine_.Root().string(),
                                    "/install", "/silent"};
  EXPECT_EQ(Report(program.parent_path()), expected);
}

TEST_F(ProgramRunnerTest, ArgumentsReachTheProgramUntouchedByAnyShell) {
  fs::path program = WriteScript("C:\\Kestrova\\Kestro.exe", kReporter);
  ASSERT_TRUE(runner_.SetCurrentDirectory("C:\\"));
  ASSERT_TRUE(
      runner_.WinExec("C:\\Kestrova\\Kestro.exe \"a;touch pwned\" $(id) `x`", ShowState::Normal));
  std::vector<std::string> report = Report(program.parent_path());
  // Two lines for the folder and the root, then three arguments: the quoted words stay together as
  // one.
  ASSERT_EQ(report.size(), 5u);
  EXPECT_EQ(report[2], "a;touch pwned");
  EXPECT_EQ(report[3], "$(id)");
  EXPECT_EQ(report[4], "`x`");
  // A shell would have run the touch command in the current directory, C:\, and left this file
  // there.
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\pwned")));
}

TEST_F(ProgramRunnerTest, TheCallerLearnsWhenNothingStarted) {
  ASSERT_TRUE(runner_.SetCurrentDirectory("C:\\"));
  EXPECT_FALSE(runner_.WinExec("cmd.exe /c Brak /install", ShowState::Hidden));
  EXPECT_FALSE(runner_.WinExec("", ShowState::Hidden));
  // Not a program this host can run (no interpreter line, no format it knows).
  fs::path notProgram = machine_.Host("C:\\Obcy.exe");
  std::ofstream(notProgram) << "MZ\x90";
  // The file is made executable so that its content, not a missing right, is what stops the start.
  fs::permissions(notProgram, fs::perms::owner_all);
  EXPECT_FALSE(runner_.WinExec("cmd.exe /c Obcy", ShowState::Hidden));
  EXPECT_FALSE(runner_.SetCurrentDirectory("C:\\Brak"));
  EXPECT_FALSE(runner_.ShellOpen("C:\\Brak.exe", "", "", ShowState::Normal));
}

TEST_F(ProgramRunnerTest, ShellOpenRunsProgramsAndHandsAddressesToTheOpener) {
  fs::path program = WriteScript("C:\\ProgramData\\Kestrova\\Aktualizator.exe", kReporter);
  ASSERT_TRUE(runner_.ShellOpen("C:\\ProgramData\\Kestrova\\Aktualizator.exe",
                                "\"C:\\ProgramData\\Kestrova\\\"", "", ShowState::Normal));
  std::vector<std::string> report = Report(program.parent_path());
  ASSERT_EQ(report.size(), 3u);
  // The closing \" is read as a literal quote, as in the command line cases above.
  EXPECT_EQ(report[2], "C:\\ProgramData\\Kestrova\"");

  // The desktop's opener is whatever xdg-open PATH names.
  fs::path bin = machine_.Root() / "bin";
  fs::create_directories(bin);
  fs::path opener = WriteScript("C:\\opener\\xdg-open", kReporter);
  // The copy keeps the execute permission of the script.
  fs::copy_file(opener, bin / "xdg-open");
  // PATH now holds this folder alone, so a real xdg-open on the host cannot be picked up. The
  // reporter sets a PATH of its own and still finds mv.
  setenv("PATH", bin.c_str(), 1);
  ASSERT_TRUE(runner_.ShellOpen("https://kestrova.example/dziekujemy", "", "", ShowState::Normal));
  report = Report(bin);
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[2], "https://kestrova.example/dziekujemy");

  // A document is handed over by its host path.
  fs::remove(bin / "report.txt");
  std::ofstream(machine_.Host("C:\\Portfel.kvi")) << "x";
  ASSERT_TRUE(runner_.ShellOpen("C:\\Portfel.kvi", "", "", ShowState::Normal));
  // The earlier report was removed above, so this waits for the new one instead of reading the web
  // address again.
  report = Report(bin);
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[2], machine_.Host("C:\\Portfel.kvi").string());

  // Without an opener nothing starts.
  setenv("PATH", (machine_.Root() / "empty").c_str(), 1);
  EXPECT_FALSE(runner_.ShellOpen("http://kestrova.example/", "", "", ShowState::Normal));
}

TEST(FakeProgramRunnerTest, RecordsTheCurrentDirectoryOfEachCommand) {
  FakeProgramRunner fake;
  ASSERT_TRUE(fake.SetCurrentDirectory("C:\\Program Files\\Norvik\\Kestrova\\"));
  fake.WinExec("cmd.exe /c AktKVSRV /install /silent", ShowState::Hidden);
  ASSERT_EQ(fake.calls.size(), 1u);
  // The fake keeps the directory exactly as given, with its final separator, where the host runner
  // returns it without one.
  EXPECT_EQ(fake.calls[0].directory, "C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_EQ(fake.calls[0].show, ShowState::Hidden);
}

// A started program holds nothing of its starter: its standard streams are
// /dev/null and a descriptor the starter left open (one not marked
// close-on-exec, as a library may leave) does not reach it.
TEST(SpawnDetachedTest, TheProgramGetsDevNullAndNoOtherDescriptorOfOurs) {
  ScratchMachine machine;
  const fs::path out = machine.Root() / "fds.txt";
  int leaked[2];
  ASSERT_EQ(pipe(leaked), 0);  // deliberately without O_CLOEXEC
  SpawnRequest request;
  request.program = "/bin/sh";
  // Descriptor 1 is left out of the readlink call because the shell points it at the output file.
  // The second command appends, so the listing follows the two link targets.
  request.arguments = {"-c", "readlink /proc/self/fd/0 /proc/self/fd/2 > '" + out.string() +
                                 "'; ls /proc/self/fd >> '" + out.string() + "'"};
  const std::optional<pid_t> pid = SpawnDetached(request);
  ASSERT_TRUE(pid.has_value());
  // Waits up to 5 s (500 rounds of 10 ms) for the program to end, so that its output is complete
  // before it is read.
  for (int i = 0; i < 500 && ProcessAlive(*pid); ++i) usleep(10 * 1000);
  close(leaked[0]);
  close(leaked[1]);
  std::ifstream in(out);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  // Both streams on /dev/null; ls sees 0, 1 (the file), 2 and the folder it lists.
  EXPECT_EQ(words, (std::vector<std::string>{"/dev/null", "/dev/null", "0", "1", "2", "3"}));
}

// A started program is in a session (and so a process group) of its own:
// the Ctrl-C or hang-up that ends the program that started it, sent to that
// program's whole process group as a terminal sends it, does not reach it.
TEST(SpawnDetachedTest, TheCallersCtrlCOrHangUpDoesNotEndTheProgram) {
  for (int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The starter leads a process group of its own, as a program run from
    // a terminal does, so that the signal reaches nothing of the test's.
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      close(report[0]);
      setpgid(0, 0);
      SpawnRequest request;
      request.program = "/bin/sleep";
      request.arguments = {"30"};
      const pid_t pid = SpawnDetached(request).value_or(-1);
      const pid_t session = pid > 0 ? getsid(pid) : -1;
      const pid_t group = pid > 0 ? getpgid(pid) : -1;
      const pid_t words[3] = {pid, session, group};
      if (write(report[1], words, sizeof words) != sizeof words) _exit(3);
      pause();  // until the signal ends the starter
      _exit(0);
    }
    close(report[1]);
    pid_t words[3] = {-1, -1, -1};
    ASSERT_EQ(read(report[0], words, sizeof words), static_cast<ssize_t>(sizeof words));
    close(report[0]);
    const pid_t program = words[0];
    ASSERT_GT(program, 0);
    EXPECT_NE(words[1], getsid(starter));
    EXPECT_NE(words[2], starter);
    ASSERT_EQ(kill(-starter, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    EXPECT_TRUE(WIFSIGNALED(status));
    usleep(200 * 1000);  // time for a signal sent to the program to end it
    EXPECT_TRUE(ProcessAlive(program));
    kill(program, SIGKILL);
  }
}

}  // namespace
}  // namespace kestrova::platform
