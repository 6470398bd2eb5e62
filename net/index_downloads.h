// The downloader's index exchanges for one group: the instrument index
// fetched whole into Indeks (PobierzIdxFull), the in-memory list of the
// group's instruments (Wczytja_Caly_Indeks_GRP into the worker's AllFunds)
// and the date list (PobierzDAT).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "net/downloader.h"

namespace kestrova::net {

inline constexpr const char* kIndexPath = "/Mody/PRO/LstIdxZIP.php";
inline constexpr const char* kDateListPath = "/Mody/PRO/get_dat.php";

/// The fields of an index row, as the server sends them and Indeks keeps them.
inline constexpr std::size_t kIndexFields = 30;

/// The columns of Indeks that hold them, in the order of an index row.
inline constexpr const char* kIndexColumns[kIndexFields] = {
    "Lp", "GRP", "PLK", "FN", "TCK", "ZIP", "OD", "DO", "G1", "G2", "G3", "G4", "G5", "G6", "G7",
    "LA", "WK",  "DWK", "CZ", "DCZ", "R1",  "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"};

class DateListAhead;

/// An index whose writing into Indeks PobierzIdxFull left to its caller (the
/// updater, which keeps a group's rows when they are current). Its rows stay
/// in the worker's IndexRows until the next index reply.
struct ReceivedIndex {
  bool rowsParsed = false;  // ParseIndexReply completed at least one row
  /// Started once the reply's digest is found good, so the date list is on
  /// its way while the index is split (null: none).
  DateListAhead* dateList = nullptr;
};

/// The request for a group's date list (PobierzDAT's), sent on a thread of
/// its own once started, so it travels while the worker goes on; PobierzDAT
/// then takes its reply instead of asking again, and writes what the request
/// would have written in the log at that point.
class DateListAhead {
 public:
  DateListAhead(TPobieracz& worker, std::string file, std::string group);
  ~DateListAhead();
  DateListAhead(const DateListAhead&) = delete;
  DateListAhead& operator=(const DateListAhead&) = delete;

  /// Sends the request (once).
  void Start();
  /// Waits for the reply: false when the request was never started, else
  /// REPLY and FAILURE as WyslijFormularz gives them; what the request
  /// raised passes on.
  bool Take(std::string& reply, std::string& failure);

 private:
  TPobieracz& worker_;
  std::string file_, group_;
  std::string reply_, failure_;
  std::exception_ptr raised_;
  bool started_ = false;
  std::thread thread_;
};

/// Fetches GROUP's index; with a valid digest replaces the group's Indeks
/// rows and appends one "PLK;DO;ZIP;OD;G7;" line per instrument to FILELIST
/// (ListaPlikowGrupy). True when a reply with a valid digest arrived.
/// Rows with fewer than 30 fields are skipped. With DEFERRED given, Indeks
/// and AllFunds are left as they are and DEFERRED tells WriteReceivedIndex
/// what to write.
bool PobierzIdxFull(TPobieracz& worker, const std::string& group,
                    std::vector<std::string>& fileList, ReceivedIndex* deferred = nullptr);

/// What PobierzIdxFull writes at once, for an index it left to the caller:
/// the group's Indeks rows replaced by those of the worker's IndexRows and, when any row
/// was parsed, the group reloaded into AllFunds.
void WriteReceivedIndex(TPobieracz& worker, const std::string& group,
                        const ReceivedIndex& received);

/// The rows of an index reply ROWS that Indeks takes (those with all 30
/// fields), the digest line passed over.
std::vector<const std::vector<std::string>*> StorableIndexRows(const ReplyRows& rows);

/// One of a group's Indeks rows as Wczytja_Caly_Indeks_GRP takes it into
/// the worker's AllFunds, each value as the query table gives it.
struct IndexFundRow {
  std::string lp, plk, grp, g2, g3, g7, r1, r9, r10;
};

/// Reloads GROUP's instruments into the worker's AllFunds from Indeks (the group matched
/// literally); a linked instrument takes its parent's R9 and R10 when the
/// parent has both. With ROWS given, the group's rows are those (just read
/// from Indeks, in its order) instead of being read again.
void Wczytja_Caly_Indeks_GRP(TPobieracz& worker, const std::string& group,
                             const std::vector<IndexFundRow>* rows = nullptr);

/// The date list of GROUP (the reply less its digest line), or "ERR".
/// With AHEAD given and started, its reply is the request's.
std::string PobierzDAT(TPobieracz& worker, const std::string& file, const std::string& group,
                       DateListAhead* ahead = nullptr);

/// A whole number in TEXT (optional sign, digits only), else 0.
int32_t NumberOrZero(const std::string& text);

}  // namespace kestrova::net
