// The scratch machine's programs on Windows: the processes whose image lies
// below a folder, found in a snapshot of the running processes. The tests
// that start programs of their own (copies of /bin/sleep, forked children)
// run on Linux only, so InstallSleep and ChildProcess have no Windows form.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <string>
#include <system_error>

#include "support/scratch_machine.h"

namespace kestrova::testing_support {
namespace fs = std::filesystem;
namespace {

// The full image path of process ID; empty when it cannot be asked.
std::wstring ImagePath(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return {};
  std::wstring path(MAX_PATH * 4, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  const bool got = QueryFullProcessImageNameW(process, 0, path.data(), &size) != 0;
  CloseHandle(process);
  if (!got) return {};
  path.resize(size);
  return path;
}

bool Below(const std::wstring& path, const std::wstring& folder) {
  if (path.size() <= folder.size()) return false;
  return CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

void ScratchMachine::EndProgramsBelow(const fs::path& folder) {
  std::error_code ec;
  const std::wstring below = fs::absolute(folder, ec).make_preferred().wstring() + L"\\";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    if (!Below(ImagePath(entry.th32ProcessID), below)) continue;
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
  }
  CloseHandle(snapshot);
}

}  // namespace kestrova::testing_support
