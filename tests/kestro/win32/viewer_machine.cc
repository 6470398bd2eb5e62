/*
 * Sets up a complete viewer machine on disk and makes it current for this process and the programs
 * it starts. The root is switched first, because the data directory and the paths derived from it
 * are looked up on the current machine; settings.db follows, then a quote file per group, built
 * from a ZIP archive held in memory. Root and environment variable are process-wide, so machines
 * must not overlap.
 */
#include "kestro/win32/viewer_machine.h"

#include <zip.h>

#include <cstdio>
#include <span>
#include <stdexcept>

#include "db/quote_file_layout.h"
#include "install/data_directory.h"
#include "logs/worker_log.h"
#include "net/archive_merge.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "support/test_environment.h"

namespace kestrova::kestro::testing {
namespace {

namespace fs = std::filesystem;
using kestrova::testing::ArchiveEntry;
using kestrova::testing::Bytes;

// ENTRIES as a ZIP archive in memory, deflated.
Bytes ZipOf(const std::vector<ArchiveEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!source) throw std::runtime_error("no archive buffer");
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(source);
    throw std::runtime_error("no archive");
  }
  // zip_close gives up the archive's reference to SOURCE; this extra one keeps the written bytes
  // readable afterwards.
  zip_source_keep(source);
  for (const ArchiveEntry& entry : entries) {
    // libzip does not copy the content here but reads it in zip_close, so ENTRIES must stay
    // unchanged until then.
    zip_source_t* content =
        zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    if (!content || zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8) < 0) {
      // Only a successful add hands CONTENT to the archive; after a failed one it must be freed
      // here.
      if (content) zip_source_free(content);
      zip_discard(archive);
      zip_source_free(source);
      throw std::runtime_error("cannot add " + entry.name);
    }
  }
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    zip_source_free(source);
    throw std::runtime_error("cannot write the archive");
  }
  Bytes bytes;
  if (zip_source_open(source) == 0) {
    zip_source_seek(source, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
    if (!bytes.empty()) zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
  }
  zip_source_free(source);
  return bytes;
}

}  // namespace

ViewerMachine::ViewerMachine(const fs::path& scratch, const std::vector<TestGroup>& groups)
    : root_(scratch / "machine") {
  fs::create_directories(root_);
  oldRoot_ = platform::Machine::UseRoot(root_);
  testing_support::SetEnvironment("KESTROVA_ROOT", platform::PathText(root_));
  dataDir_ = install::DataDirectory().value_or(std::string());
  if (dataDir_.empty()) throw std::runtime_error("no data directory on the test machine");
  fs::create_directories(platform::HostPath(dataDir_ + "Settings"));
  WriteViewerSettings(platform::PathText(SettingsFile()), groups);
  for (const TestGroup& group : groups) {
    // Such a group is still listed in settings.db, which lets tests check that the viewer leaves
    // it out.
    if (!group.withQuoteFile) continue;
    const Bytes zip = ZipOf(ArchiveEntriesOf(group));
    fs::create_directories(QuoteFile(group.name).parent_path());
    logs::WorkerLog silent(nullptr, false, false);
    db::ArchiveIndex image;
    std::vector<std::string> failures;
    // The record kind comes from the group's name, as in ArchiveEntriesOf, so the build expects
    // the layout the entries were written in.
    if (!net::BuildDataFile(QuoteFile(group.name), db::RecordKindOfGroup(group.name),
                            net::UpdatesMappingName(group.name), std::span<const uint8_t>(zip),
                            image, silent, {}, &failures)) {
      throw std::runtime_error("cannot build the quote file of " + group.name);
    }
  }
}

// Removes no files: the folder belongs to the caller and has to outlive this object.
ViewerMachine::~ViewerMachine() {
  testing_support::UnsetEnvironment("KESTROVA_ROOT");
  platform::Machine::UseRoot(oldRoot_);
}

fs::path ViewerMachine::SettingsFile() const {
  return platform::HostPath(dataDir_ + "Settings\\settings.db");
}

// Gives a path for a group without a quote file too, though nothing is built there.
fs::path ViewerMachine::QuoteFile(const std::string& group) const {
  return platform::HostPath(dataDir_ + "Data\\" + group + "\\data.db");
}

}  // namespace kestrova::kestro::testing
