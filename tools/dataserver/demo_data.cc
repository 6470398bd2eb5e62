/*
 * Builds the whole data set once, in the constructor, and renders it on request as text rows, a
 * date list or a ZIP archive. The rendering methods are const and work from groups_, so the index,
 * the date list and the archive of a group agree on numbers, days and prices, except where
 * archiveLacksLastDay makes the archive one day short. Prices stay whole numbers, in
 * ten-thousandths, until Decimal turns them into text. QuoteArchive packs the quotes as
 * little-endian records and passes them to BuildZip, which uses none of the data set's state.
 */
#include "tools/dataserver/demo_data.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace kestrova::tools {
namespace {

// The last quote date: Friday 28 June 2024, as an archive day.
constexpr int kLastArchiveDay = 12597;

// The distance between the numbers (Lp) of two groups' first instruments:
// 1000, or more when a group has more instruments, so that every number
// names one instrument of one group, as the data server's index does.
int LpStride(int instrumentsPerGroup) {
  // The stride must exceed the instrument count, as offsets run from 1 to that count: 999
  // instruments keep 1000, while 1000 need 10000.
  int stride = 1000;
  while (stride <= instrumentsPerGroup) stride *= 10;
  return stride;
}

// splitmix64: the same numbers on every platform and compiler.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Both ends are included, and LOW must not exceed HIGH: Between(-200, 200) takes the remainder
  // by 401, 0 to 400, and shifts it down by 200.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
  }

 private:
  uint64_t state_;
};

struct GroupTemplate {
  const char* name;
  const char* description;
  bool fourDecimals;
};

const GroupTemplate kGroups[] = {
    {"Akcje", "Akcje – rynek główny GPW", false},
    {"Fundusze_Inwestycyjne", "Fundusze inwestycyjne otwarte – wyceny jednostek", true},
    {"Indexy_GPW", "Indeksy giełdowe GPW", false},
    {"NC", "NewConnect – rynek alternatywny", false},
    {"Złoto_i_Surowce", "Złoto, srebro i surowce", true},
    {"Obligacje_Skarbowe", "Obligacje skarbowe – ceny zamknięcia", false},
    {"Fundusze_Zagraniczne", "Fundusze zagraniczne – świat", true},
    {"Waluty", "Kursy średnie walut NBP", true},
};

const char* const kNameWords[] = {"Źródło Wzrostu",  "Łódzka Przędza",  "Gdańska Stocznia",
                                  "Śląski Węgiel",   "Żubr Energia",    "Pomorska Żegluga",
                                  "Mazowiecki Zbóż", "Ćma Technologie", "Kraków Nieruchomości",
                                  "Bałtyk Obligacji"};

bool IsExtendedName(const std::string& name) {
  return name == "Akcje" || name == "Indexy_GPW" || name == "NC";
}

// VALUE counts ten-thousandths: 12345 gives "1.2345" with four decimals and "1.23" with two.
std::string Decimal(uint32_t value, int decimals) {
  char text[32];
  double v = value / 10000.0;
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The lowest byte goes first whatever the host's byte order: archive day 12597 (0x3135) becomes
// the bytes 0x35 0x31.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The weekday after archive day DAY.
uint16_t NextWeekday(uint16_t day) {
  // Steps before testing, so the result is later than DAY even when DAY is a weekday. From Friday
  // 12597 it passes 12598 and 12599, where (day + 1) % 7 is 6 and 0, and stops at 12600, Monday 1
  // July 2024.
  do {
    ++day;
  } while ((day + 1) % 7 == 6 || (day + 1) % 7 == 0);
  return day;
}

}  // namespace

std::string ArchiveDayText(uint16_t archiveDay) {
  using namespace std::chrono;
  // The calendar types take care of leap years. The largest uint16_t day falls in 2169, so the
  // year keeps four digits and the text fits the buffer.
  year_month_day ymd{sys_days{year{1990} / January / 1} + days{archiveDay}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

DemoData::DemoData(const DemoOptions& options) {
  // The weekdays that carry quotes, oldest first.
  std::vector<uint16_t> tradingDays;
  // Walks back from the last quote date and inserts at the front, which leaves the days ascending.
  // Sixty weekdays are twelve full weeks, from Monday 8 April 2024. The walk ends at day 0 at the
  // latest, so a very large request yields fewer days.
  for (int day = kLastArchiveDay; static_cast<int>(tradingDays.size()) < options.days && day >= 0;
       --day) {
    int weekday = (day + 1) % 7;  // 1 January 1990 was a Monday: 1
    if (weekday != 6 && weekday != 0)
      tradingDays.insert(tradingDays.begin(), static_cast<uint16_t>(day));
  }
  for (int g = 0; g < options.groups; ++g) {
    DemoGroup group;
    group.lp = g + 1;
    if (g < static_cast<int>(std::size(kGroups))) {
      group.name = kGroups[g].name;
      group.description = kGroups[g].description;
      group.fourDecimals = kGroups[g].fourDecimals;
    } else {
      group.name = "Grupa_" + std::to_string(g + 1);
      group.description = "Grupa dodatkowa nr " + std::to_string(g + 1);
    }
    // A given name replaces only the name; description and decimals stay as set above. This must
    // come before IsExtendedName is asked, because the final name decides the record size in
    // QuoteArchive.
    if (g < static_cast<int>(options.names.size())) group.name = options.names[g];
    group.extended = IsExtendedName(group.name);
    for (int i = 0; i < options.instrumentsPerGroup; ++i) {
      // Each instrument has a generator of its own, seeded from the seed, group and position, so
      // changing the number of groups or instruments leaves the prices of the others as they were.
      Random random(options.seed * 1000003ULL + static_cast<uint64_t>(g) * 7919ULL +
                    static_cast<uint64_t>(i));
      DemoInstrument instrument;
      // The number comes from the loop index, not from the place in the list, so a removed
      // instrument leaves a gap and the others keep their numbers. With the default options the
      // second group starts at 101001.
      instrument.lp = 100000 + g * LpStride(options.instrumentsPerGroup) + i + 1;
      // The archive entry and the date list name an instrument by its Lp,
      // so that the summary of the quote file reaches its Indeks row.
      instrument.plk = instrument.lp;
      instrument.name = std::string(kNameWords[(g * 3 + i) % std::size(kNameWords)]) + " " +
                        std::to_string(i + 1);
      instrument.ticker = "KV" + std::to_string(instrument.plk);
      // Every fourth instrument is linked to the group's first one and has
      // no quotes of its own.
      if (i % 4 == 3 && !group.instruments.empty()) {
        // This takes positions 4, 8, 12 and so on. The parent is the first instrument kept so far,
        // which is position 2 when position 1 is removed; with none kept yet, the instrument gets
        // quotes of its own.
        instrument.parentLp = group.instruments.front().lp;
      } else {
        int64_t close = random.Between(50000, 5000000);
        for (uint16_t day : tradingDays) {
          // Multiplying before dividing keeps the precision of the integer price. A step is at
          // most 2 percent: 50000 with a draw of -200 falls by 1000 to 49000.
          close += close * random.Between(-200, 200) / 10000;
          // Below 50 every step would round to zero and the price would stand still; the floor of
          // 100 (0.01) keeps it moving and above zero.
          if (close < 100) close = 100;
          Quote q;
          q.archiveDay = day;
          uint32_t c = static_cast<uint32_t>(close);
          q.values[0] = c - c / 100;                                       // open
          q.values[1] = c + c / 50;                                        // high
          q.values[2] = c - c / 40;                                        // low
          q.values[3] = c;                                                 // close: the quote
          // The volume comes from the same generator as the price step, so a draw added, dropped
          // or moved here changes the instrument's later prices.
          q.values[4] = static_cast<uint32_t>(random.Between(0, 900000));  // volume
          instrument.quotes.push_back(q);
        }
      }
      // The options match on the final group name, after any replacement, and on the position
      // before removals.
      const std::pair<std::string, int> position{group.name, i + 1};
      if (!instrument.quotes.empty() && std::find(options.newDay.begin(), options.newDay.end(),
                                                  position) != options.newDay.end()) {
        // The extra day copies the last quote and raises all five values by a two-hundredth,
        // rounded down: 50000 becomes 50250, dated 2024-07-01.
        Quote next = instrument.quotes.back();
        next.archiveDay = NextWeekday(next.archiveDay);
        for (uint32_t& v : next.values) v += v / 200;
        instrument.quotes.push_back(next);
      }
      // Tested after the extra day is appended, so that day is the one left out when both options
      // name the instrument. Requiring more than one quote leaves the archive entry at least one
      // record.
      instrument.archiveLacksLastDay =
          instrument.quotes.size() > 1 &&
          std::find(options.archiveBehind.begin(), options.archiveBehind.end(), position) !=
              options.archiveBehind.end();
      if (std::find(options.removed.begin(), options.removed.end(), position) ==
          options.removed.end()) {
        group.instruments.push_back(std::move(instrument));
      }
    }
    groups_.push_back(std::move(group));
  }
}

// Returns the first exact match, or null. The pointer leads into groups_, so it must not outlive
// this object.
const DemoGroup* DemoData::FindGroup(const std::string& name) const {
  for (const auto& g : groups_) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

std::string DemoData::LastDateText() const { return ArchiveDayText(kLastArchiveDay); }

std::string DemoData::GroupListHeader() const { return "LstInw;" + LastDateText() + ";\n\r"; }

std::string DemoData::GroupListRows() const {
  std::string rows;
  for (const auto& g : groups_) {
    // The instrument count is taken after removals. Both dates are the last quote date, even when
    // an instrument carries an extra day.
    const std::string fields[] = {std::to_string(g.lp),
                                  g.name,
                                  LastDateText(),
                                  "18:30:00",
                                  LastDateText(),
                                  "19:00:00",
                                  std::to_string(g.instruments.size()),
                                  "1",
                                  "PLN",
                                  g.description,
                                  "0",
                                  "0",
                                  "0",
                                  g.fourDecimals ? "4" : "0",
                                  g.fourDecimals ? "1" : "0"};
    for (const auto& f : fields) rows += f + ";";
    rows += "\n\r";
  }
  return rows;
}

std::string DemoData::IndexRows(const DemoGroup& group) const {
  std::string rows;
  for (const auto& in : group.instruments) {
    std::string first, last, lastValue, change;
    if (!in.quotes.empty()) {
      first = ArchiveDayText(in.quotes.front().archiveDay);
      last = ArchiveDayText(in.quotes.back().archiveDay);
      uint32_t v = in.quotes.back().values[3];
      uint32_t p = in.quotes.size() > 1 ? in.quotes[in.quotes.size() - 2].values[3] : 0;
      lastValue = Decimal(v, group.fourDecimals ? 4 : 2);
      char text[32];
      // Both values become double before the subtraction, as the unsigned difference would wrap
      // when the price fell. 50000 followed by 50250 gives 0.50; a single quote has no predecessor
      // and gives -100.00.
      std::snprintf(text, sizeof text, "%.2f", p ? (double(v) - double(p)) * 100.0 / p : -100.0);
      change = text;
    }
    // Fields count by position, so the empty ones must stay to hold their columns. A linked
    // instrument has its parent's number and empty dates, value and change.
    const std::string fields[30] = {std::to_string(in.lp),
                                    group.name,
                                    std::to_string(in.plk),
                                    in.name,
                                    in.ticker,
                                    std::to_string(in.plk) + ".txt",
                                    first,
                                    last,
                                    "1",
                                    "PLN",
                                    group.description,
                                    "",
                                    "",
                                    "",
                                    in.parentLp ? std::to_string(in.parentLp) : "",
                                    "0",
                                    lastValue,
                                    last,
                                    "0",
                                    "",
                                    in.name,
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    lastValue,
                                    change,
                                    first,
                                    last};
    for (const auto& f : fields) rows += f + ";";
    rows += "\n\r";
  }
  return rows;
}

std::string DemoData::DateList(const DemoGroup& group) const {
  std::string list;
  // 0xFFFF means that no quote was found; the last quote date then serves as the start.
  uint16_t start = 0xFFFF;
  for (const auto& in : group.instruments) {
    if (!in.quotes.empty() && in.quotes.front().archiveDay < start)
      start = in.quotes.front().archiveDay;
  }
  list += (start == 0xFFFF ? LastDateText() : ArchiveDayText(start)) + "\r\n";
  list += "KAT;" + group.name + ";\r\n";
  for (const auto& in : group.instruments) {
    if (in.quotes.empty()) continue;
    list +=
        std::to_string(in.plk) + ".txt;" + ArchiveDayText(in.quotes.back().archiveDay) + ";\r\n";
  }
  return list;
}

std::string DemoData::QuoteArchive(const DemoGroup& group) const {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& in : group.instruments) {
    if (in.quotes.empty()) continue;
    std::string content;
    // Only the archive drops the last day; IndexRows and DateList still announce it. Sixty kept
    // days make 360 bytes, or 1320 in an extended group.
    const std::size_t kept = in.quotes.size() - (in.archiveLacksLastDay ? 1 : 0);
    for (std::size_t k = 0; k < kept; ++k) {
      const Quote& q = in.quotes[k];
      PutLe(content, q.archiveDay, 2);
      if (group.extended) {
        for (uint32_t v : q.values) PutLe(content, v, 4);
      } else {
        PutLe(content, q.values[3], 4);
      }
    }
    entries.emplace_back(group.name + "/" + std::to_string(in.plk) + ".txt", std::move(content));
  }
  return BuildZip(entries);
}

std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& entries, bool store) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (buffer) zip_source_free(buffer);
    throw std::runtime_error("cannot create an archive in memory");
  }
  // zip_close gives up the archive's hold on the buffer. This extra reference keeps the bytes
  // readable afterwards, and the last zip_source_free returns it.
  zip_source_keep(buffer);
  for (const auto& [name, content] : entries) {
    // The final 0 leaves the memory with the caller, and libzip reads it only in zip_close, so
    // ENTRIES must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    // A successful add takes over the data source, so only a failed one is freed here. Without an
    // overwrite flag, a repeated name fails too.
    zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (data) zip_source_free(data);
      zip_discard(archive);
      zip_source_free(buffer);
      throw std::runtime_error("cannot add " + name + " to an archive");
    }
    if (store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    // A fixed time stamp keeps the archive the same from run to run.
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 1719590400, 0);
  }
  // A failed zip_close leaves the archive open, so it has to be discarded before the buffer is
  // released.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(buffer);
    throw std::runtime_error("cannot write an archive in memory");
  }
  std::string bytes;
  zip_stat_t stat;
  // The finished archive can be read back only after zip_close has written it. If the buffer
  // cannot be opened or its size is unknown, the result is an empty string.
  if (zip_source_open(buffer) == 0) {
    if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
      bytes.resize(static_cast<size_t>(stat.size));
      zip_int64_t n = zip_source_read(buffer, bytes.data(), stat.size);
      bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

}  // namespace kestrova::tools
