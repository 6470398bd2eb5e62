// The command line on Windows is UTF-16; main's narrow arguments are in the
// ANSI code page, which cannot hold every name. They are read again from
// the wide command line, split as the system splits it.
#include "platform/program_arguments.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) {
    if (argc <= 1 || argv == nullptr) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::Narrow(words[i]));
  ::LocalFree(words);
  return arguments;
}

}  // namespace kestrova::platform
