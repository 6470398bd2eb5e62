// kvdata index, check and dump on any quote file. A quote file is at least
// its 172032-byte index, so the input describes one compactly: byte 0 gives
// the number of DaySlots (bits 0-2), the ExtendedGroup slot size (bit 7), a
// byte more than the layout (bit 4), a byte less (bit 5, with bit 3 another
// 8000 less); byte 1 how many index entries follow (42 bytes each); then the
// start of the index (the rest of it zero) and the start of the slots (the
// rest zero). The readers may end with any exit code, never otherwise.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "tools/kvdata/commands.h"

namespace {

namespace db = kestrova::db;

const std::string& FilePath() {
  static const std::string path = "/tmp/quote_readers_fuzzer." + std::to_string(::getpid()) + ".db";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t control = data[0];
  const db::RecordKind kind = (control & 0x80) != 0 ? db::RecordKind::Extended : db::RecordKind::Ordinary;
  const uint32_t slots = control & 7;
  const size_t indexPart = std::min<size_t>(data[1] * 42u, size - 2);
  std::vector<uint8_t> file(db::QuoteFileSize(kind, slots), 0);
  std::copy(data + 2, data + 2 + indexPart, file.begin());
  const size_t rest = size - 2 - indexPart;
  const size_t slotPart = std::min(rest, file.size() - db::kArchiveIndexSize);
  std::copy(data + 2 + indexPart, data + 2 + indexPart + slotPart,
            file.begin() + db::kArchiveIndexSize);
  if ((control & 0x10) != 0) file.push_back(0);
  if ((control & 0x20) != 0 && !file.empty()) file.resize(file.size() - 1 - (control & 0x08) * 1000);

  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
  namespace tools = kestrova::tools;
  tools::KvdataIndex({FilePath()});
  tools::KvdataCheck({FilePath()});
  const int32_t first = file.size() >= 4 ? static_cast<int32_t>(db::LoadLe32(file.data())) : 0;
  tools::KvdataDump({FilePath(), std::to_string(first)});
  tools::KvdataDump({FilePath(), "1"});
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
  return 0;
}
