// kvdata: the product's support tool for settings.db and the quote files.
#include <cstring>
#include <iostream>
#include <string>

#include "db/sqlite_engine.h"
#include "net/curl_library.h"
#include "tools/kvdata/commands.h"

namespace {

// NAME is compared exactly with the first argument, and RUN receives what follows it and returns
// the exit code.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(const kestrova::tools::Arguments&);
};

// Both the help and the dispatch walk this table, so a new subcommand needs only a row here. The
// usage text repeats the name because Usage prints that text alone.
const Command kCommands[] = {
    {"settings", "settings FILE        open settings.db as the setup does and bring it up to date",
     kestrova::tools::KvdataSettings},
    {"build", "build ARCHIVE GROUP OUT  build a quote file from a received archive",
     kestrova::tools::KvdataBuild},
    {"index", "index FILE           list the used entries of a quote file's index",
     kestrova::tools::KvdataIndex},
    {"dump", "dump FILE NUMBER     list an instrument's quotes", kestrova::tools::KvdataDump},
    {"check", "check FILE           check a quote file", kestrova::tools::KvdataCheck},
    {"sync", "sync                 synchronise the machine's group list with the data server",
     kestrova::tools::KvdataSync},
    {"update",
     "update [--detailed] [--changed-only] [GROUP...]  download the groups' data (all when none\n"
     "                       named); --changed-only: only groups the server has something newer "
     "for",
     kestrova::tools::KvdataUpdate},
    {"files", "files DIR            fetch the program files into DIR and the data directory",
     kestrova::tools::KvdataFiles},
};

// Returns 2, the code the subcommands also use for wrong arguments, which lets a script tell
// misuse from a failed run.
int Usage() {
  std::cerr << "usage: kvdata COMMAND ARGS...\n";
  for (const auto& c : kCommands) std::cerr << "  kvdata " << c.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The libraries' own start-ups, made before any connection, request or
  // thread and kept until every one of them has ended.
  const kestrova::net::CurlLibrary curl;
  const kestrova::db::SqliteEngine engine;
  if (argc < 2) return Usage();
  for (const auto& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) {
      return c.run(kestrova::tools::Arguments(argv + 2, argv + argc));
    }
  }
  std::cerr << "kvdata: unknown command \"" << argv[1] << "\"\n";
  return Usage();
}
