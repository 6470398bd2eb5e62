// Starting a host program as a detached process: no shell, the arguments
// passed as they are, and no child left for the caller to reap.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

struct SpawnRequest {
  std::filesystem::path program;       // host path, run as it is (no search)
  std::vector<std::string> arguments;  // after the program name
  std::filesystem::path directory;     // the working directory; empty: ours
  std::string machineRoot;             // passed on as KESTROVA_ROOT when set
};

/// Starts the program in a new session, reparented away from us, with its
/// standard input, output and error on /dev/null and no other descriptor of
/// ours. The id of the running program; nullopt
/// with *error set (errno) when it could not be started.
std::optional<pid_t> SpawnDetached(const SpawnRequest& request, int* error = nullptr);

/// True when the process lives (exists and has not ended as a zombie).
bool ProcessAlive(pid_t pid);

/// The start time of the process in clock ticks since boot (field 22 of
/// /proc/PID/stat), which tells a process from a later one given the same
/// id; 0 when it cannot be read.
unsigned long long ProcessStartTime(pid_t pid);

/// A command line split into its words as Windows splits it: spaces and tabs
/// separate, double quotes group, backslashes escape only a quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace kestrova::platform
