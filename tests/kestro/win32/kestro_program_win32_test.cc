// Kestro.exe itself under Windows (Wine with a display): a document whose
// path has a blank opens from the shell's unquoted "Kestro.exe %1", the
// setup finds the window by its class and its close request ends the
// viewer with exit code 0, the screenshot is a PNG picture of the window
// and a document it cannot open is named with exit code 1; the program
// carries the icon its documents show.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs before it.
#include <shellapi.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "kestro/win32/viewer_machine.h"
#include "platform/file_system.h"
#include "platform/machine_windows.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "platform/win32/utf16_text.h"
#include "support/test_environment.h"

namespace kestrova::kestro {
namespace {

namespace fs = std::filesystem;
using namespace kestrova::kestro::testing;
using platform::Narrow;
using platform::Wide;

std::wstring ViewerProgram() { return Wide(std::string(KESTROVA_BIN_DIR) + "/Kestro.exe"); }

// Kestro.exe started with the command line "Kestro.exe " + ARGUMENTS (as
// the shell builds it), its standard output and error into OUTPUT when
// given; ended when the object ends while it still runs.
class ViewerRun {
 public:
  ViewerRun(const std::wstring& arguments, const fs::path& output = {}) {
    std::wstring line = L"\"" + ViewerProgram() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!output.empty()) {
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = file;
      startup.hStdError = file;
      startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, file != INVALID_HANDLE_VALUE,
                              0, nullptr, nullptr, &startup, &process_) != 0;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  ~ViewerRun() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  bool Started() const { return started_; }
  DWORD Id() const { return process_.dwProcessId; }
  /// The exit code within TIMEOUT_MS; nothing while it still runs.
  std::optional<DWORD> Wait(DWORD timeoutMs) const {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_{};
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WindowTitle(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return Narrow(text);
}

class KestroProgramWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<ViewerMachine>(dir_.Path(), StandardGroups());
  }
  // A document of the machine's public documents folder named NAME.
  fs::path Document(const std::wstring& name, const std::string& content) {
    const fs::path file = platform::HostPath("C:\\Users\\Public\\Documents") / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

  kestrova::testing::TempDir dir_{"kestro-win32"};
  std::unique_ptr<ViewerMachine> machine_;
};

TEST_F(KestroProgramWin32Test, ADocumentWithABlankOpensFromTheShellAndTheCloseRequestEndsIt) {
  const fs::path document =
      Document(L"Mój portfel.kvi", "[Kestrova]\r\nGrupa=Akcje\r\nInstrument=1003\r\n");
  // "Kestro.exe %1" with %1 unquoted: the path arrives in two pieces.
  ViewerRun viewer(document.wstring());
  ASSERT_TRUE(viewer.Started());

  std::unique_ptr<platform::WindowSystem> windows = platform::MakeHostWindowSystem();
  std::optional<platform::WindowHandle> window;
  for (int i = 0; i < 500 && !window; ++i) {
    if (viewer.Wait(0)) break;
    window = windows->FindWindowByClass("TKESTROGL");
    if (!window) Sleep(20);
  }
  if (!window && viewer.Wait(0) == 1u) GTEST_SKIP() << "no display: no window can be made";
  ASSERT_TRUE(window) << "no window of class TKESTROGL";
  EXPECT_EQ(windows->WindowProcessId(*window), viewer.Id());
  const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(*window));
  // The window is made before the document is read; it is shown after.
  for (int i = 0; i < 500 && !IsWindowVisible(handle); ++i) Sleep(20);
  EXPECT_EQ(WindowTitle(handle), "Kestrova – Mój portfel.kvi");
  wchar_t className[64] = {};
  GetClassNameW(handle, className, 64);
  EXPECT_EQ(std::wstring(className), L"TKESTROGL");

  // As the setup and the removal close it.
  windows->SendCloseRequest(*window, 5000);
  EXPECT_EQ(viewer.Wait(5000), std::optional<DWORD>(0));
  EXPECT_FALSE(windows->FindWindowByClass("TKESTROGL"));
}

// The size of the PNG picture FILE; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
  const std::string bytes = ReadText(file);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {be(16), be(20)};
}

TEST_F(KestroProgramWin32Test, TheScreenshotIsAPictureOfTheWindow) {
  const fs::path document =
      Document(L"Akcje.kvi", "[Kestrova]\r\nGrupa=Akcje\r\nInstrument=1002\r\n");
  const fs::path picture = dir_.Path() / L"kestro-windows.png";
  const fs::path output = dir_.Path() / L"output.txt";
  ViewerRun viewer(L"\"" + document.wstring() + L"\" --screenshot \"" + picture.wstring() + L"\"",
                   output);
  ASSERT_TRUE(viewer.Started());
  const std::optional<DWORD> code = viewer.Wait(60000);
  ASSERT_TRUE(code);
  if (*code == 1 && ReadText(output).find("no window") != std::string::npos) {
    GTEST_SKIP() << "no display: no window can be made";
  }
  EXPECT_EQ(*code, 0u) << ReadText(output);
  EXPECT_EQ(PngSize(picture), std::make_pair(1100u, 680u));
  // KESTRO_PICTURES=DIR keeps the picture (the README's).
  wchar_t keep[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KESTRO_PICTURES", keep, MAX_PATH) > 0) {
    fs::copy_file(picture, fs::path(keep) / L"kestro-windows.png",
                  fs::copy_options::overwrite_existing);
  }
}

TEST_F(KestroProgramWin32Test, ADocumentItCannotOpenIsNamedAndTheExitCodeSaysSo) {
  const fs::path document = Document(L"Zepsuty portfel.kvi", "nie dokument");
  const fs::path picture = dir_.Path() / L"kestro.png";
  const fs::path output = dir_.Path() / L"output.txt";
  testing_support::SetEnvironment("KESTROVA_ASSUME", "yes");
  ViewerRun viewer(document.wstring() + L" --screenshot \"" + picture.wstring() + L"\"", output);
  testing_support::UnsetEnvironment("KESTROVA_ASSUME");
  ASSERT_TRUE(viewer.Started());
  const std::optional<DWORD> code = viewer.Wait(60000);
  ASSERT_TRUE(code);
  const std::string out = ReadText(output);
  if (out.find("no window") != std::string::npos) GTEST_SKIP() << "no display";
  EXPECT_EQ(*code, 1u);
  EXPECT_NE(out.find("Nie można otworzyć dokumentu „" + Narrow(document.wstring()) +
                     "”: plik nie jest dokumentem programu Kestrova."),
            std::string::npos)
      << out;
}

// The documents' icon is "Kestro.exe,0": the program carries one.
TEST(KestroProgramIconWin32Test, TheProgramCarriesTheIconItsDocumentsShow) {
  const std::wstring program = ViewerProgram();
  EXPECT_GE(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1u);
  HICON large = nullptr;
  ASSERT_EQ(ExtractIconExW(program.c_str(), 0, &large, nullptr, 1), 1u);
  ASSERT_NE(large, nullptr);
  DestroyIcon(large);
}

// Without a person (KESTROVA_ASSUME) the error box is a line on standard
// error; the viewer stays open on what it has until it is closed.
TEST_F(KestroProgramWin32Test, AfterTheErrorBoxTheViewerStaysOpenUntilClosed) {
  const fs::path document = Document(L"Obcy portfel.kvs", "[Kestrova]\r\nGrupa=Obligacje\r\n");
  const fs::path output = dir_.Path() / L"output.txt";
  testing_support::SetEnvironment("KESTROVA_ASSUME", "yes");
  ViewerRun viewer(document.wstring(), output);
  testing_support::UnsetEnvironment("KESTROVA_ASSUME");
  ASSERT_TRUE(viewer.Started());
  std::unique_ptr<platform::WindowSystem> windows = platform::MakeHostWindowSystem();
  std::optional<platform::WindowHandle> window;
  for (int i = 0; i < 500 && !window; ++i) {
    if (viewer.Wait(0)) break;
    window = windows->FindWindowByClass("TKESTROGL");
    if (!window) Sleep(20);
  }
  if (!window && viewer.Wait(0) == 1u) GTEST_SKIP() << "no display: no window can be made";
  ASSERT_TRUE(window);
  const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(*window));
  for (int i = 0; i < 500 && !IsWindowVisible(handle); ++i) Sleep(20);
  EXPECT_EQ(WindowTitle(handle), "Kestrova");
  EXPECT_FALSE(viewer.Wait(200));
  windows->SendCloseRequest(*window, 5000);
  EXPECT_EQ(viewer.Wait(5000), std::optional<DWORD>(0));
  EXPECT_NE(
      ReadText(output).find("[error] Kestrova: Nie można otworzyć dokumentu „" +
                            Narrow(document.wstring()) + "”: brak notowań grupy „Obligacje”."),
      std::string::npos)
      << ReadText(output);
}

}  // namespace
}  // namespace kestrova::kestro
