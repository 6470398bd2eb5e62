// The directory that stands for the Windows machine the setup works on, and
// the mapping of the program's Windows paths onto it.
//
// Inside the program every path is a Windows path ("C:\Program Files\..."),
// so that log lines and registry values read exactly as on Windows. Drive X:
// is <root>/drive_x/; the hives live in <root>/registry/. As on Windows, "\"
// and "/" both separate, a path without a drive is on C:, and an existing
// file or folder is found whatever the letter case of the name asked for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::platform {

class Machine {
 public:
  explicit Machine(std::filesystem::path root);

  /// The machine every program of the product shares: KESTROVA_ROOT, else
  /// $XDG_DATA_HOME/kestrova-machine (~/.local/share/kestrova-machine),
  /// made absolute when first asked for. A copy: a later switch of the root
  /// never changes a machine handed out.
  static Machine Current();
  /// Makes ROOT (made absolute) the current machine (tests and tools);
  /// returns the old root.
  /// A test prefers ScopedMachineRoot, which switches back by itself.
  static std::filesystem::path UseRoot(const std::filesystem::path& root);
  /// The root named by the environment, without touching the current machine.
  static std::filesystem::path DefaultRoot();

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path RegistryDir() const { return root_ / "registry"; }
  std::filesystem::path DriveDir(char letter) const;

  /// The host path of a Windows path. Every component that exists is taken
  /// with the letter case it has on disk (a name that differs only in case
  /// names the same file, as on Windows); the rest keep the case given. A
  /// path holding a name Windows refuses (WindowsRefusesName: "CON",
  /// "AUX.txt", "a?", "name.") names no file: every operation on its host
  /// path fails ("File name too long"), so nothing is ever made of it.
  std::filesystem::path HostPath(std::string_view windowsPath) const;

  /// The Windows path of a host path below the root ("C:\..."); the host path
  /// itself when it lies outside every drive.
  std::string WindowsPath(const std::filesystem::path& hostPath) const;

 private:
  std::filesystem::path root_;
};

/// Makes ROOT the current machine for the life of the object and the earlier
/// one current again when it ends (tests and tools).
class ScopedMachineRoot {
 public:
  explicit ScopedMachineRoot(const std::filesystem::path& root)
      : previous_(Machine::UseRoot(root)) {}
  ~ScopedMachineRoot() { Machine::UseRoot(previous_); }
  ScopedMachineRoot(const ScopedMachineRoot&) = delete;
  ScopedMachineRoot& operator=(const ScopedMachineRoot&) = delete;

 private:
  std::filesystem::path previous_;
};

/// Fixes the current machine's root as an absolute path (taken from the
/// folder the program runs in now, so a later change of the current folder
/// never moves the machine) and checks it. Called once at a program's start.
/// Empty when the root is usable (a folder, or nothing yet); otherwise the
/// message that names the problem.
std::string SettleMachineRoot();

/// Shorthand for Machine::Current().HostPath(windowsPath).
std::filesystem::path HostPath(std::string_view windowsPath);

}  // namespace kestrova::platform
