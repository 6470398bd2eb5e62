// The program files the demo data server publishes: every file of a folder,
// each packed alone in a component archive that is served from disk.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrova::tools {

struct Component {
  std::string fileName;     // Nazwa: the file as installed
  std::string fileMd5;      // MD: MD5 of the file, upper case
  std::string archiveName;  // ZIP: "<name with '.' as '_'>.zip"
  std::string archiveMd5;   // Wersja: MD5 of the archive
  std::filesystem::path archivePath;
};

class Components {
 public:
  /// Packs every regular file of FOLDER (sorted by name) into WORK_DIR.
  /// Files above 8 MB are stored uncompressed. Raises std::runtime_error.
  Components(const std::filesystem::path& folder, const std::filesystem::path& workDir);
  /// Packs FILES, in their order, into WORK_DIR. Each archive entry carries
  /// the file's Unix permission bits, so that a program unpacked from it
  /// stays runnable. Raises std::runtime_error, also for two files of the
  /// same name.
  Components(const std::vector<std::filesystem::path>& files, const std::filesystem::path& workDir);
  Components() = default;

  /// The regular files of FOLDER, sorted by name.
  static std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder);

  const std::vector<Component>& All() const { return all_; }
  /// The component whose archive name up to its first "." is STEM.
  const Component* ByStem(const std::string& stem) const;
  /// The rows of the file list: Nazwa;MD;ZIP;Wersja; each ended by LF CR.
  std::string FileListRows() const;

 private:
  std::vector<Component> all_;
};

}  // namespace kestrova::tools
