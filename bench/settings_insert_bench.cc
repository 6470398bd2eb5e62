// Bulk writes into settings.db: 100,000 Indeks rows of 30 text columns
// through WykonajSQL in one transaction, as the index download writes them.
//
//   settings_insert_bench [benchmark flags]      the measurement
//   settings_insert_bench --write-rows FILE      the same rows as a
//       tab-separated file (Windows-1250, the row key first) for the sqlite3
//       shell's .import; bench/settings_insert.sh compares the two.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_engine.h"
#include "db/statements.h"
#include "platform/text_encoding.h"

namespace {

namespace fs = std::filesystem;
using kestrova::db::SqlParams;

constexpr int kRows = 100000;
constexpr int kColumns = 30;

// The 30 columns of Indeks after its row key, in table order.
const char* const kIndeksColumns[kColumns] = {
    "Lp", "GRP", "PLK", "FN", "TCK", "ZIP", "OD", "DO", "G1", "G2", "G3", "G4", "G5", "G6", "G7",
    "LA", "WK",  "DWK", "CZ", "DCZ", "R1",  "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"};

// Row R's values, the kind of text a group index holds (UTF-8).
std::vector<std::string> RowValues(int r) {
  const std::string n = std::to_string(r);
  std::vector<std::string> v{n,
                             "Fundusze inwestycyjne otwarte",
                             "FIO" + n + ".zip",
                             "Fundusz Akcji Polskich Łódź nr " + n,
                             "TCK" + n,
                             "dane" + std::to_string(r % 97) + ".zip",
                             "2001-01-02",
                             "2024-12-31",
                             "Akcje polskie",
                             "Towarzystwo Funduszy Inwestycyjnych Śląsk",
                             "Grupa " + std::to_string(r % 40),
                             "PLN",
                             "",
                             "Zagraniczne",
                             "Żółty",
                             "123,45",
                             "1,25",
                             "2024-12-30",
                             "PL" + n,
                             "2024-12-31"};
  for (int i = 1; i <= 10; ++i) v.push_back(i % 3 == 0 ? "" : "wartość " + std::to_string(i));
  return v;
}

std::string InsertSql() {
  std::string columns, marks;
  for (int i = 0; i < kColumns; ++i) {
    if (i) {
      columns += ", ";
      marks += ", ";
    }
    columns += kIndeksColumns[i];
    marks += "?" + std::to_string(i + 1);
  }
  return "INSERT INTO Indeks (" + columns + ") VALUES (" + marks + ");";
}

/// The key the keyed runs use, also given to the sqlcipher shell.
const char kBenchKey[] = "0123456789ABCDEF0123456789ABCDEF";

/// STATE.range(0): 0 a plain file, 1 a file encrypted with kBenchKey.
void BM_WykonajSQLIndeks(benchmark::State& state) {
  const bool keyed = state.range(0) != 0;
  const std::string sql = InsertSql();
  const fs::path dir =
      fs::temp_directory_path() / ("kv_settings_bench_" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    kestrova::db::TDISQLite3Database db;
    if (!kestrova::db::PrzygotujBaze(db, (dir / "settings.db").string(), nullptr)) {
      state.SkipWithError("settings.db could not be prepared");
      break;
    }
    if (keyed) db.ChangePassword(kBenchKey);
    state.ResumeTiming();
    db.StartTransaction();
    for (int r = 1; r <= kRows; ++r) {
      // Each row is made as the index download makes it from a reply line.
      const auto values = RowValues(r);
      kestrova::db::WykonajSQL(db, sql, SqlParams(values.begin(), values.end()));
    }
    db.Commit();
    state.PauseTiming();
    db.Close();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WykonajSQLIndeks)
    ->ArgName("keyed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int WriteRows(const char* file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int r = 1; r <= kRows; ++r) {
    std::string line = std::to_string(r);
    for (const std::string& value : RowValues(r))
      line += "\t" + kestrova::platform::Utf8ToCp1250(value);
    out << line << "\n";
  }
  out.flush();
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const kestrova::db::SqliteEngine engine;
  if (argc == 3 && std::strcmp(argv[1], "--write-rows") == 0) return WriteRows(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
