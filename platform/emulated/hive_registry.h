// The registry of a machine root, kept in two hive files that every program
// on the machine shares: <registry dir>/machine.reg (HKEY_LOCAL_MACHINE, with
// HKEY_CLASSES_ROOT below SOFTWARE\Classes) and user.reg (HKEY_CURRENT_USER),
// both "Windows Registry Editor Version 5.00" files (UTF-16LE, read also in
// UTF-8: platform/regedit_format.h).
//
// A change takes an exclusive lock on the hive's lock file, re-reads the
// hive when another process has replaced it, applies the change and writes
// the whole hive through a replacement file (platform/replace_file.h):
// concurrent writers lose nothing, a crash leaves either the old or the new
// hive, and what a killed writer left beside it goes with the next change.
// A writer waits for the lock a bounded time and then fails with a
// RegistryError that says so, and reports the locked hive as an incident of
// the run (platform/run_incidents.h); later writers of that hive only try
// the lock once. Reads re-read the file whenever it has
// changed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "platform/registry_tree.h"

namespace kestrova::platform {

class HiveRegistry : public TreeRegistry {
 public:
  /// The hives in REGISTRY_DIR; the folder is made with the first change.
  explicit HiveRegistry(std::filesystem::path registryDir);

  /// How long a change waits for another program's lock on the hive.
  static constexpr std::chrono::milliseconds kDefaultLockWait{10000};
  void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

  /// False when the hive file (or, before it exists, its folder) is not
  /// writable: a file without write permission stands for a hive this user
  /// may not change. Every change of such a hive raises RegistryError.
  bool CanWrite(RootKey root) override;

  std::filesystem::path HiveFile(Hive hive) const;

 protected:
  void ReadHive(Hive hive, const std::function<void(const RegistryTree&)>& reader) override;
  void ChangeHive(Hive hive, const std::function<bool(RegistryTree&)>& changer) override;

 private:
  // What identifies one version of a hive file: it is replaced by rename,
  // so a new version has another inode, and a rewrite another time or size.
  struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeSeconds = 0;
    long long mtimeNanos = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Loaded {
    RegistryTree tree;
    FileStamp stamp;
    bool valid = false;
  };

  Loaded& Cache(Hive hive) { return hive == Hive::Machine ? machine_ : user_; }
  bool CanWriteHive(Hive hive) const;
  // Brings the cached tree of HIVE up to date with its file.
  void Refresh(Hive hive);
  void Save(Hive hive, const RegistryTree& tree);

  std::filesystem::path dir_;
  std::chrono::milliseconds lockWait_ = kDefaultLockWait;
  std::mutex mutex_;
  // A write to the hive gave up on its lock: later writes do not wait.
  bool machineGaveUp_ = false;
  bool userGaveUp_ = false;
  Loaded machine_;
  Loaded user_;
};

}  // namespace kestrova::platform
