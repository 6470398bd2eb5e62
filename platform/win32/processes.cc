// Running processes on Windows: the tool-help snapshot, and termination
// with TerminateProcess, which the process cannot refuse.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <algorithm>
#include <memory>

#include "platform/host_processes.h"
#include "platform/real_facilities.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (Valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::string BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The full path of the program of PID; empty when it cannot be read.
std::wstring ImagePath(uint32_t pid) {
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.Valid()) return {};
  wchar_t path[32768];
  DWORD size = sizeof path / sizeof path[0];
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
  return std::wstring(path, size);
}

}  // namespace

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

std::string HostImageName(uint32_t pid) {
  if (pid == 0) return {};
  const std::wstring path = ImagePath(pid);
  if (!path.empty()) return BaseName(path);
  // Another user's process: the name the snapshot gives.
  if (auto entries = HostProcesses().Snapshot()) {
    for (const ProcessEntry& entry : *entries) {
      if (entry.pid == pid) return entry.imageName;
    }
  }
  return {};
}

// Windows has one machine: every program that runs is one of it.
bool RunsProgramOfMachine(uint32_t pid) { return pid != 0 && !ImagePath(pid).empty(); }

std::optional<std::vector<ProcessEntry>> HostProcesses::Snapshot() {
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::vector<ProcessEntry> entries;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == 0) continue;  // the system's idle process
    entries.push_back({entry.th32ProcessID, BaseName(entry.szExeFile)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return entries;
}

bool HostProcesses::CanOpen(uint32_t pid) {
  if (pid == 0) return false;
  Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  // A process that has ended stays openable while anyone holds a handle of it.
  return process.Valid() && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

void HostProcesses::Terminate(uint32_t pid, uint32_t exitCode) {
  DWORD code = ERROR_INVALID_PARAMETER;
  if (pid != 0) {
    Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    if (process.Valid() && TerminateProcess(process.get(), exitCode)) return;
    code = GetLastError();
  }
  throw OsError("Nie można zakończyć procesu " + std::to_string(pid) + ": " + SystemErrorText(code),
                static_cast<int>(code));
}

std::unique_ptr<Processes> MakeHostProcesses() { return std::make_unique<HostProcesses>(); }

}  // namespace kestrova::platform
