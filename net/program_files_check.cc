#include "net/program_files_check.h"

#include <algorithm>
#include <exception>

#include "db/query_table.h"
#include "net/archive_merge.h"
#include "net/component_unpack.h"
#include "net/program_files.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/machine.h"

namespace kestrova::net {

namespace {

constexpr const char* kMainProgram = "Kestro.exe";
constexpr const char* kUpdater = "Aktualizator.exe";

// True when the listed file is where it goes and has the listed MD5. A file
// that cannot be read counts as in place, as the walk that fetches them
// counts it.
bool InPlace(const WizardContext& context, const std::string& name, const std::string& md) {
  const std::string md5 = MD5Pliku(TargetDirectory(context, name) + name);
  if (md5 == "1") return false;
  return md5.empty() || platform::EqualsIgnoreCase(md5, md);
}

}  // namespace

std::vector<std::string> ProgramFilesNotInPlace(const WizardContext& context) {
  std::vector<std::string> missing;
  try {
    db::TSQLiteTable rows(*context.db, "Select * From FileVer");
    for (; !rows.Eof(); rows.Next()) {
      const std::string name = rows.FieldAsString("Nazwa");
      const std::string md = rows.FieldAsString("MD");
      if (md == "0" || !IsSafeEntryName(name) || !IsSafeGroupName(rows.FieldAsString("ZIP"))) {
        continue;
      }
      // In diagnostic mode the updater is left as it is on purpose: only a
      // missing one counts.
      if (context.diagnosticMode && name == kUpdater) continue;
      if (!InPlace(context, name, md)) missing.push_back(name);
    }
  } catch (const std::exception&) {
    // Without a file list only the main program can be looked for.
  }
  // Without a list (or with one that leaves them out) the two programs the
  // installation needs are still looked for.
  for (const char* program : {kMainProgram, kUpdater}) {
    const bool named = std::any_of(
        missing.begin(), missing.end(),
        [program](const std::string& name) { return platform::EqualsIgnoreCase(name, program); });
    if (!named && !platform::PathExists(platform::HostPath(context.installDir + program))) {
      missing.push_back(program);
    }
  }
  return missing;
}

}  // namespace kestrova::net
