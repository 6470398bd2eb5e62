// Test helpers: received archives made by the tools the data server may
// use (the `zip` command, Python's zipfile), stored or deflated, and the
// record bytes that go into them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace kestrova::testing {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

enum class ZipMaker { ZipCommand, PythonZipfile };
enum class ZipMethod { Stored, Deflated };

struct ArchiveEntry {
  std::string name;  // as stored: "Akcje/12345.txt", "12345.dat"
  Bytes content;
};

inline void AppendLe(Bytes& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

/// An ordinary received record: archive day, value.
inline Bytes OrdinaryRecord(uint16_t day, uint32_t value) {
  Bytes r;
  AppendLe(r, day, 2);
  AppendLe(r, value, 4);
  return r;
}

/// An ExtendedGroup received record: archive day, values 1 to 5.
inline Bytes ExtendedRecord(uint16_t day, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4,
                            uint32_t v5) {
  Bytes r;
  AppendLe(r, day, 2);
  for (uint32_t v : {v1, v2, v3, v4, v5}) AppendLe(r, v, 4);
  return r;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

/// A fresh directory below the system's temporary directory, removed on
/// destruction.
class TempDir : public testing_support::TemporaryFolder {
 public:
  explicit TempDir(const std::string& tag) : TemporaryFolder("kv-" + tag + "-") {}
};

/// Makes a ZIP archive of ENTRIES, in their order, with MAKER and METHOD in
/// WORK (a scratch directory); returns its bytes, empty when the tool failed.
inline Bytes MakeArchive(const fs::path& work, ZipMaker maker, ZipMethod method,
                         const std::vector<ArchiveEntry>& entries) {
  const fs::path files = work / "files";
  fs::remove_all(files);
  fs::create_directories(files);
  const fs::path list = work / "names.txt";
  {
    std::ofstream names(list, std::ios::trunc);
    for (const ArchiveEntry& e : entries) {
      WriteAll(files / e.name, e.content);
      names << e.name << "\n";
    }
  }
  const fs::path archive = work / "archive.zip";
  fs::remove(archive);
  std::string command;
  if (maker == ZipMaker::ZipCommand) {
    // -X: no extra attributes; -D: no folder entries; names read from the list.
    command = "cd '" + files.string() + "' && zip -q -X -D " +
              (method == ZipMethod::Stored ? "-0" : "-6") + " '" + archive.string() + "' -@ < '" +
              list.string() + "'";
  } else {
    const fs::path script = work / "make_zip.py";
    std::ofstream(script, std::ios::trunc)
        << "import sys, zipfile\n"
           "files, names, out, method = sys.argv[1:5]\n"
           "c = zipfile.ZIP_STORED if method == 'stored' else zipfile.ZIP_DEFLATED\n"
           "with zipfile.ZipFile(out, 'w', compression=c) as z:\n"
           "    for n in open(names).read().splitlines():\n"
           "        z.write(files + '/' + n, arcname=n)\n";
    command = "python3 '" + script.string() + "' '" + files.string() + "' '" + list.string() +
              "' '" + archive.string() + "' " +
              (method == ZipMethod::Stored ? "stored" : "deflated");
  }
  if (std::system(command.c_str()) != 0) return {};
  return ReadAll(archive);
}

inline const char* MakerName(ZipMaker m) { return m == ZipMaker::ZipCommand ? "zip" : "python"; }
inline const char* MethodName(ZipMethod m) {
  return m == ZipMethod::Stored ? "stored" : "deflated";
}

}  // namespace kestrova::testing
