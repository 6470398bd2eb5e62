#include "net/index_save.h"

#include <algorithm>
#include <set>

#include "base/dates.h"
#include "db/commit_on_exit.h"
#include "db/like_pattern.h"
#include "db/query_table.h"
#include "db/received_archive.h"
#include "db/statements.h"
#include "platform/user_locale.h"

namespace kestrova::net {

namespace {

constexpr int kSignificantDigits = 10;

uint64_t PowerOfTen(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

int DigitCount(uint64_t n) { return n == 0 ? 0 : static_cast<int>(std::to_string(n).size()); }

/// MAGNITUDE (units of 0.0001, whole part above 10 digits) in scientific
/// notation with at most 10 significant digits: "4,294967294E11".
std::string ScientificText(uint64_t magnitude, const std::string& separator) {
  std::string digits = std::to_string(magnitude);
  int exponent = static_cast<int>(digits.size()) - 4 - 1;
  std::string mantissa = digits.substr(0, kSignificantDigits);
  if (digits.size() > static_cast<size_t>(kSignificantDigits) &&
      digits[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && mantissa[static_cast<size_t>(i)] == '9')
      mantissa[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      mantissa.insert(mantissa.begin(), '1');
      mantissa.pop_back();
      ++exponent;
    } else {
      ++mantissa[static_cast<size_t>(i)];
    }
  }
  mantissa.erase(std::max<size_t>(1, mantissa.find_last_not_of('0') + 1));
  std::string text = mantissa.substr(0, 1);
  if (mantissa.size() > 1) text += separator + mantissa.substr(1);
  return text + "E" + std::to_string(exponent);
}

std::string RemoveSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  // The no-break space some locales group digits with goes too.
  for (size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) text.erase(at, 2);
  return text;
}

}  // namespace

std::string IndexValueText(int64_t value, int decimals) {
  decimals = std::clamp(decimals, 0, 4);
  const std::string& separator = platform::TheUserLocale().decimalSeparator;
  const bool negative = value < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const int wholeDigits = DigitCount(magnitude / 10000);
  if (wholeDigits > kSignificantDigits) {
    return RemoveSpaces((negative ? "-" : "") + ScientificText(magnitude, separator));
  }
  // Decimals beyond the tenth significant digit are rounded away and shown as zeros.
  const int kept = std::min(decimals, kSignificantDigits - wholeDigits);
  const uint64_t divisor = PowerOfTen(4 - kept);
  uint64_t rounded = magnitude / divisor;
  if ((magnitude % divisor) * 2 >= divisor) ++rounded;  // half away from zero
  const uint64_t whole = rounded / PowerOfTen(kept);
  if (DigitCount(whole) > kSignificantDigits) {
    return RemoveSpaces((negative ? "-" : "") + ScientificText(rounded * divisor, separator));
  }
  std::string text = (negative && rounded != 0 ? "-" : "") + std::to_string(whole);
  if (decimals > 0) {
    std::string fraction =
        kept > 0 ? std::to_string(rounded % PowerOfTen(kept) + PowerOfTen(kept)).substr(1) : "";
    fraction.append(static_cast<size_t>(decimals - kept), '0');
    text += separator + fraction;
  }
  return RemoveSpaces(text);
}

namespace {

// The G7 values of Indeks, when every one is a plain whole number (then an
// instrument has linked rows only when its number is among them); otherwise
// nothing is known and every instrument may have some.
struct LinkedParents {
  bool known = false;
  std::set<int32_t> numbers;
  bool MayHaveLinked(int32_t number) const { return !known || numbers.contains(number); }
};

LinkedParents ReadLinkedParents(db::TDISQLite3Database& db) {
  LinkedParents parents;
  try {
    db::TSQLiteTable rows(db, "SELECT DISTINCT G7 FROM Indeks WHERE G7 IS NOT NULL AND G7 <> ''");
    for (; !rows.Eof(); rows.Next()) {
      const std::string text = rows.FieldAsString("G7");
      const int32_t number = db::InstrumentNumber(text);
      if (number == 0 || std::to_string(number) != text) return parents;  // compared as SQL does
      parents.numbers.insert(number);
    }
    parents.known = true;
  } catch (const std::exception&) {
    parents.known = false;
  }
  return parents;
}

}  // namespace

int LastValueDecimals(db::TDISQLite3Database& db, const std::string& group) {
  try {
    db::TSQLiteTable g7(db, "SELECT G7 FROM LstGrp WHERE Name = ?", {group});
    if (!g7.Eof() && db::InstrumentNumber(g7.FieldAsString("G7")) != 0) return 4;
  } catch (const std::exception&) {
    // A failed query leaves two decimals.
  }
  return 2;
}

IndexSummary SummaryOf(const db::ArchiveIndexEntry& entry, int lastValueDecimals) {
  return {IndexValueText(entry.lastValue, lastValueDecimals), IndexValueText(entry.change, 2),
          base::DataNaTekst(entry.firstDay), base::DataNaTekst(entry.lastDay)};
}

void ZapiszIndexNew(db::TDISQLite3Database& db, const ArchiveMergeContext& context,
                    const db::ArchiveIndex& image, const std::string& group) {
  logs::WorkerLog log =
      context.log != nullptr ? *context.log : logs::WorkerLog(nullptr, false, false);
  const std::string directory = GroupDirectory(context.dataDir, group) + "\\";
  log.Section("<P>ZapiszIndexNew");
  try {
    const int lastValueDecimals = LastValueDecimals(db, group);

    {
      db::CommitOnExit transaction(db);
      // The instrument's rows are picked by "Lp LIKE number". The number
      // is a whole number in decimal digits, so the rows it matches are
      // those whose Lp (a whole-number column) equals it: "Lp = number"
      // goes first, which lets the Lp index find them instead of reading
      // every row of Indeks for each instrument, and the LIKE stays as the
      // condition that decides.
      const std::string groupPattern = db::LikeLiteral(group);
      const std::string byGroup = std::string(
                                      "UPDATE Indeks SET R9 = ?1, R10 = ?2, R7 = ?3, R8 = ?4 "
                                      "WHERE Lp = ?6 AND GRP LIKE ?5") +
                                  db::kLikeEscapeClause + " AND Lp LIKE ?6";
      const std::string linked =
          "UPDATE Indeks SET R9 = ?1, R10 = ?2, R7 = ?3, R8 = ?4 "
          "WHERE G7 = (SELECT Lp FROM Indeks WHERE Lp = ?5 AND Lp LIKE ?5)";
      // The linked rows are found by reading every row's G7; when no row
      // has the instrument's Lp, G7 is compared with NULL, which no row
      // matches, so that reading is spared.
      const std::string instrumentRow =
          "SELECT Lp FROM Indeks WHERE Lp = ?1 AND Lp LIKE ?1 LIMIT 1";
      // Reading every row's G7 once names the instruments that have linked
      // rows at all; the others are spared the reading of every row.
      const LinkedParents parents = ReadLinkedParents(db);
      for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
        const db::ArchiveIndexEntry entry = image.Entry(k);
        if (entry.number <= 0) break;
        try {
          const auto [r7, r8, r9, r10] = SummaryOf(entry, lastValueDecimals);
          const std::string number = std::to_string(entry.number);
          db::downloader::WykonajSQL(db, byGroup, {r9, r10, r7, r8, groupPattern, number});
          if (parents.MayHaveLinked(entry.number) &&
              !db::TSQLiteTable(db, instrumentRow, {number}).Eof()) {
            db::downloader::WykonajSQL(db, linked, {r9, r10, r7, r8, number});
          }
          if (log.DetailedLog()) {
            const std::string values =
                "R9 = '" + r9 + "', R10 = '" + r10 + "', R7 = '" + r7 + "', R8 = '" + r8 + "'";
            log.Detail("UPDATE Indeks SET " + values + " WHERE GRP = '" + group + "' AND Lp = '" +
                       number + "'");
            log.Detail("UPDATE Indeks SET " + values +
                       " WHERE G7 = (SELECT Lp FROM Indeks WHERE Lp LIKE '" + number + "')");
          }
        } catch (const std::exception& e) {
          log.Failure(std::string("EXCEPT Line 3754: ") + e.what());
        }
      }
      log.Detail("Zapisałem index dla " + directory);
    }
  } catch (const std::exception& e) {
    log.Failure("EXCEPT Line 3765: " + directory + ": " + e.what());
  }
  log.Section("</P>ZapiszIndexNew");
}

}  // namespace kestrova::net
