// Shortcuts on Windows are written by the shell itself (IShellLinkW and
// IPersistFile): the file then holds what the shell of that Windows version
// writes, the target's item list and the path in the machine's own code page
// included, and the shell finds the target again when it has moved.
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <system_error>

#include "platform/machine.h"
#include "platform/shell_links.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

// COM for the calling thread, for as long as the object lives; a thread that
// has COM already keeps it as it is.
class ComForThisThread {
 public:
  ComForThisThread() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComForThisThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComForThisThread(const ComForThisThread&) = delete;
  ComForThisThread& operator=(const ComForThisThread&) = delete;
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  Interface** Out() { return &pointer_; }
  void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }
  Interface* operator->() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace

bool MachineShellLinks::Save(const ShellLink& link, const std::string& file) {
  const std::filesystem::path host = HostPath(file);
  std::error_code error;
  // As the shell, a link is saved only into a folder that exists.
  if (!std::filesystem::is_directory(host.parent_path(), error)) return false;
  ComForThisThread com;
  if (!com.Usable()) return false;
  ComPointer<IShellLinkW> shellLink;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              shellLink.OutVoid()))) {
    return false;
  }
  if (FAILED(shellLink->SetPath(Wide(link.path).c_str())) ||
      FAILED(shellLink->SetWorkingDirectory(Wide(link.workingDirectory).c_str()))) {
    return false;
  }
  ComPointer<IPersistFile> persist;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, persist.OutVoid()))) return false;
  return SUCCEEDED(persist->Save(host.wstring().c_str(), TRUE));
}

}  // namespace kestrova::platform
