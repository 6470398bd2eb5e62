// The updater's check before it leaves a group's Indeks rows as they are:
// the rows on disk must be exactly those that writing the index just
// received and then the summaries of the group's data.db (ZapiszIndexNew)
// would give, so that keeping them changes nothing but the writing.
#pragma once

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "db/quote_file_layout.h"
#include "net/downloader.h"
#include "net/index_downloads.h"

namespace kestrova::net {

/// GROUP's Indeks rows as IndexRowsCurrent compares them, read on a thread
/// of their own from construction on: the reading needs nothing of the
/// index just received, so it goes on while the index and the date list
/// arrive. Nothing else may write the worker's connection meanwhile.
class StoredIndexRows {
 public:
  StoredIndexRows(TPobieracz& worker, const std::string& group);
  ~StoredIndexRows();
  StoredIndexRows(const StoredIndexRows&) = delete;
  StoredIndexRows& operator=(const StoredIndexRows&) = delete;

  /// One stored row: its values joined (kv_row_text) and those of the
  /// columns the reloading takes as they are stored (not declared as text).
  struct Row {
    std::string joined;
    std::vector<std::string> asStored;
  };
  /// Waits for the reading; false when it failed or stopped early.
  bool Wait();
  const std::vector<Row>& Rows() const { return rows_; }
  /// The positions in the reloading's columns of those in Row::asStored.
  const std::vector<std::size_t>& AsStoredColumns() const { return asStoredColumns_; }

 private:
  void Read(TPobieracz& worker, const std::string& group);

  std::vector<Row> rows_;
  std::vector<std::size_t> asStoredColumns_;
  bool complete_ = false;
  std::thread thread_;
};

/// True when GROUP's Indeks rows (in the order they were written) equal,
/// column by column, the storable rows of the worker's IndexRows with R7 to R10 of every
/// instrument of IMAGE, and of the rows linked to it, as ZapiszIndexNew
/// would write them. False when anything cannot be read or computed. When
/// true, FUNDS (when given) receives the rows as Wczytja_Caly_Indeks_GRP
/// reads them, so that the group is reloaded without reading them again.
/// The rows are those of STORED when given (read since before), else they
/// are read here.
bool IndexRowsCurrent(TPobieracz& worker, const std::string& group, const db::ArchiveIndex& image,
                      std::vector<IndexFundRow>* funds = nullptr,
                      StoredIndexRows* stored = nullptr);

}  // namespace kestrova::net
