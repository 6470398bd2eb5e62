// A service program for the tests of the service control manager: it runs
// until the stop control reaches it through the product's stop flag, and
// leaves "running" and then "stopped" in the folder named by its first
// argument, so that a test can tell a stop it handled from an end forced
// on it.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/service_stop.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path folder = argv[1];
  std::atomic<bool>& stop = kestrova::platform::FlagOnStopControl();
  std::ofstream(folder / "running") << GetCurrentProcessId() << "\n";
  while (!stop) Sleep(20);
  std::ofstream(folder / "stopped") << "stopped\n";
  return 0;
}
