// The Win32 error codes as the error values the rest of the program compares
// with (std::errc): a file that exists, a full disk, a link refused, ... read
// the same on every host.
#pragma once

#include <cstdint>
#include <system_error>

namespace kestrova::platform::win32 {

/// The error value (errno) that stands for the Win32 error CODE.
int ErrnoOf(uint32_t code);

/// CODE as the error of the generic category with the value of ErrnoOf: it
/// compares equal to the std::errc it stands for on every host, and its
/// message is the same text as there.
std::error_code ErrorOf(uint32_t code);

/// GetLastError() as ErrorOf gives it.
std::error_code LastError();

}  // namespace kestrova::platform::win32
