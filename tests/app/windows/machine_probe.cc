// Reads a Windows machine back through the system's own interfaces, for the
// end-to-end test of the setup under Wine. Lines in UTF-8 on standard output:
//   machine_probe links FILE.lnk...   per file, read by the shell (IShellLinkW
//       and IPersistFile) as Explorer reads it:
//       FILE <tab> target <tab> working folder <tab> arguments,
//       or FILE <tab> UNREADABLE; ends 1 when one was unreadable
//   machine_probe service NAME        the service's state from the service
//       control manager (4 running, 1 stopped, ...), 0 when there is none
//   machine_probe processes           the executable of every process
//       (CreateToolhelp32Snapshot), one a line
//   machine_probe window CLASS        the top-level window of CLASS
//       (FindWindowW): its title <tab> whether it is shown (1 or 0);
//       ends 1 when there is none
//   machine_probe close CLASS         asks that window to close (WM_CLOSE,
//       as the setup asks) and waits at most 20 s for its program to end:
//       the program's exit code; ends 1 when there is no window, 3 when the
//       program did not end
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

void Write(const std::string& line) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

// The target, working folder and arguments of the link FILE, or false.
bool ReadLink(const wchar_t* file, std::wstring& path, std::wstring& folder,
              std::wstring& arguments) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  bool read = false;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    wchar_t buffer[MAX_PATH + 1] = {};
    if (SUCCEEDED(persist->Load(file, STGM_READ)) &&
        SUCCEEDED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH))) {
      path = buffer;
      buffer[0] = L'\0';
      link->GetWorkingDirectory(buffer, MAX_PATH);
      folder = buffer;
      buffer[0] = L'\0';
      link->GetArguments(buffer, MAX_PATH);
      arguments = buffer;
      read = true;
    }
    persist->Release();
  }
  link->Release();
  return read;
}

int Links(int argc, wchar_t** argv) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    std::wstring path, folder, arguments;
    if (ReadLink(argv[i], path, folder, arguments)) {
      Write(Utf8(argv[i]) + "\t" + Utf8(path) + "\t" + Utf8(folder) + "\t" + Utf8(arguments) +
            "\n");
    } else {
      Write(Utf8(argv[i]) + "\tUNREADABLE\n");
      status = 1;
    }
  }
  CoUninitialize();
  return status;
}

int Service(const wchar_t* name) {
  DWORD state = 0;
  if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    if (SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_STATUS)) {
      SERVICE_STATUS status{};
      if (QueryServiceStatus(service, &status)) state = status.dwCurrentState;
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  Write(std::to_string(state) + "\n");
  return 0;
}

int Processes() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    Write(Utf8(entry.szExeFile) + "\n");
  }
  CloseHandle(snapshot);
  return 0;
}

int Window(const wchar_t* className) {
  HWND window = FindWindowW(className, nullptr);
  if (!window) return 1;
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 255);
  Write(Utf8(title) + "\t" + (IsWindowVisible(window) ? "1" : "0") + "\n");
  return 0;
}

int Close(const wchar_t* className) {
  HWND window = FindWindowW(className, nullptr);
  if (!window) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 5000, &result);
  if (!process) return IsWindow(window) ? 3 : 0;
  DWORD code = 3;
  if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) {
    code = 3;
  }
  CloseHandle(process);
  Write(std::to_string(code) + "\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"links") return Links(argc, argv);
  if (mode == L"service" && argc == 3) return Service(argv[2]);
  if (mode == L"processes") return Processes();
  if (mode == L"window" && argc == 3) return Window(argv[2]);
  if (mode == L"close" && argc == 3) return Close(argv[2]);
  return 2;
}
