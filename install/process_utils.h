// Finding and ending running copies of the product's programs before their
// files are replaced: by image name, by process id and by window class.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::install {

/// How long ZamknijOkno lets a window handle its close request.
inline constexpr int kCloseWindowWaitMs = 5000;

/// The id of the first running process whose image name ("Kestro.exe")
/// equals EXENAME apart from letter case; nullopt when there is none or the
/// process list cannot be read.
std::optional<uint32_t> ZnajdzProces(const std::string& exeName);

/// Ends the process with exit code 0. False when it cannot be opened;
/// raises platform::OsError when the system refuses to end it.
bool ZakonczProces(uint32_t pid);

/// Asks the first top-level window of the class to close, waits at most
/// 5000 ms, and ends its process when the window is still there. Nothing
/// happens when no such window exists; failures are ignored.
void ZamknijOkno(const std::string& className);

}  // namespace kestrova::install
