#include "net/memory_zip.h"

#include <libdeflate.h>
#include <zip.h>

#include <utility>
#include <vector>

#include "db/received_archive.h"

namespace kestrova::net {

MemoryZip::MemoryZip(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads it in place and does not free it.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipError("Cannot read the archive: " + text);
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive_) {
    std::string text = zip_error_strerror(&error);
    // A successful open hands the source to the archive; after a failed one it is still ours to
    // free, and the destructor will not run.
    zip_source_free(source);
    zip_error_fini(&error);
    throw ZipError("Damaged archive: " + text);
  }
  zip_error_fini(&error);
}

MemoryZip::~MemoryZip() {
  if (archive_) zip_discard(archive_);
}

int64_t MemoryZip::Count() const { return zip_get_num_entries(archive_, 0); }

std::string MemoryZip::Name(int64_t index) const {
  const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
  if (!name) throw ZipError("No entry " + std::to_string(index) + " in the archive");
  return name;
}

bool MemoryZip::ReadWhole(int64_t index, int64_t maxSize, std::string& content) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                   ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
  if ((st.valid & kNeeded) != kNeeded || st.comp_method != ZIP_CM_DEFLATE ||
      st.encryption_method != ZIP_EM_NONE || st.size > db::kWholeEntryLimit ||
      st.comp_size > db::kWholeEntryLimit ||
      (maxSize > 0 && st.size > static_cast<zip_uint64_t>(maxSize))) {
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
  if (file == nullptr) return false;
  std::string packed(static_cast<size_t>(st.comp_size), '\0');
  size_t used = 0;
  while (used < packed.size()) {
    const zip_int64_t n = zip_fread(file, packed.data() + used, packed.size() - used);
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  zip_fclose(file);
  if (used != packed.size()) return false;
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (inflater == nullptr) return false;
  std::string unpacked(static_cast<size_t>(st.size), '\0');
  // Exactly the stated size and the stated CRC, or the streamed way decides.
  const bool whole =
      libdeflate_deflate_decompress(inflater, packed.data(), packed.size(), unpacked.data(),
                                    unpacked.size(), nullptr) == LIBDEFLATE_SUCCESS &&
      libdeflate_crc32(0, unpacked.data(), unpacked.size()) == st.crc;
  libdeflate_free_decompressor(inflater);
  if (whole) content = std::move(unpacked);
  return whole;
}

std::string MemoryZip::Read(int64_t index, int64_t maxSize) const {
  std::string content;
  // A small entry inflates whole at once, with the fast inflater; any other,
  // or one that does not inflate to what the archive states, as a stream.
  if (ReadWhole(index, maxSize, content)) return content;
  ReadInto(index, [&content, maxSize](const char* data, size_t size) {
    if (maxSize > 0 && static_cast<int64_t>(content.size() + size) > maxSize) {
      throw ZipError("The entry is larger than " + std::to_string(maxSize) + " bytes");
    }
    content.append(data, size);
  });
  return content;
}

void MemoryZip::ReadInto(int64_t index,
                         const std::function<void(const char*, size_t)>& sink) const {
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) throw ZipError(std::string("Cannot open entry: ") + zip_strerror(archive_));
  // Closes the entry on every way out, including an exception from sink.
  struct Closer {
    zip_file_t* file;
    ~Closer() { zip_fclose(file); }
  } closer{file};
  std::vector<char> buffer(65536);
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) throw ZipError(std::string("Damaged entry: ") + zip_file_strerror(file));
    if (n == 0) break;
    sink(buffer.data(), static_cast<size_t>(n));
  }
}

bool MemoryZip::ExternalAttributes(int64_t index, uint8_t& system, uint32_t& attributes) const {
  zip_uint8_t madeBy = 0;
  zip_uint32_t stored = 0;
  if (zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(index), 0, &madeBy,
                                       &stored) != 0) {
    return false;
  }
  system = madeBy;
  attributes = stored;
  return true;
}

unsigned MemoryZip::UnixMode(int64_t index) const {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(index), 0, &system,
                                       &attributes) != 0) {
    return 0;
  }
  if (system != ZIP_OPSYS_UNIX) return 0;
  // Drops the file type and keeps permission, setuid, setgid and sticky bits: 0x81A40000 gives
  // 0100644, then 0644.
  return (attributes >> 16) & 07777;
}

std::string FirstEntry(std::string_view zipBytes, int64_t maxSize) {
  MemoryZip zip(zipBytes);
  if (zip.Count() < 1) throw ZipError("The archive has no entries");
  return zip.Read(0, maxSize);
}

}  // namespace kestrova::net
