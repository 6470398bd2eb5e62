#include "install/process_utils.h"

#include "platform/case_fold.h"
#include "platform/facilities.h"
#include "platform/processes.h"

namespace kestrova::install {

namespace pf = kestrova::platform;

std::optional<uint32_t> ZnajdzProces(const std::string& exeName) {
  pf::Processes* processes = pf::Os().processes;
  if (!processes) return std::nullopt;
  // The snapshot shows one moment; the process may have ended by the time the caller uses the id.
  auto snapshot = processes->Snapshot();
  if (!snapshot) return std::nullopt;
  for (const pf::ProcessEntry& entry : *snapshot) {
    if (pf::EqualsIgnoreCase(entry.imageName, exeName)) return entry.pid;
  }
  return std::nullopt;
}

bool ZakonczProces(uint32_t pid) {
  pf::Processes* processes = pf::Os().processes;
  if (!processes || !processes->CanOpen(pid)) return false;
  // An OsError raised here passes to the caller, unlike in ZamknijOkno, which swallows it.
  processes->Terminate(pid, 0);
  return true;
}

void ZamknijOkno(const std::string& className) {
  pf::WindowSystem* windows = pf::Os().windows;
  if (!windows) return;
  std::optional<pf::WindowHandle> window = windows->FindWindowByClass(className);
  if (!window) return;
  windows->SendCloseRequest(*window, kCloseWindowWaitMs);
  if (!windows->IsWindow(*window)) return;
  uint32_t pid = windows->WindowProcessId(*window);
  if (pid == 0) return;
  // The window did not close in time: its program is ended instead.
  pf::Processes* processes = pf::Os().processes;
  if (!processes || !processes->CanOpen(pid)) return;
  try {
    processes->Terminate(pid, 0);
  } catch (const pf::OsError&) {
  }
}

}  // namespace kestrova::install
