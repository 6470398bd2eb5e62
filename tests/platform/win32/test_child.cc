// A child program for the tests of processes, windows and the program
// runner:
//   test_child sleep MS            waits MS milliseconds
//   test_child touch FILE          makes FILE
//   test_child cwd FILE            writes its current folder into FILE
//   test_child window CLASS FILE   shows the product's hidden window of CLASS
//                                  until a close request reaches its stop
//                                  flag, then makes FILE; ends 3 when no
//                                  window can be made (no display)
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine_windows.h"
#include "platform/service_stop.h"

namespace {}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"sleep") {
    Sleep(static_cast<DWORD>(std::stoul(argv[2])));
    return 0;
  }
  if (mode == L"touch") {
    std::ofstream(std::filesystem::path(argv[2])) << "touched\n";
    return 0;
  }
  if (mode == L"cwd") {
    std::ofstream out(std::filesystem::path(argv[2]), std::ios::binary);
    const std::u8string folder = std::filesystem::current_path().u8string();
    out.write(reinterpret_cast<const char*>(folder.data()),
              static_cast<std::streamsize>(folder.size()));
    return 0;
  }
  if (mode == L"window" && argc >= 4) {
    std::atomic<bool>& stop = kestrova::platform::FlagOnStopControl();
    std::string className;
    for (const wchar_t* c = argv[2]; *c; ++c) className += static_cast<char>(*c);
    const auto registration = kestrova::platform::WindowRegistration::Register(className);
    if (!registration.Registered()) return 3;
    while (!stop) Sleep(20);
    std::ofstream(std::filesystem::path(argv[3])) << "closed\n";
    return 0;
  }
  return 2;
}
