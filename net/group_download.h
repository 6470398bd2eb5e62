// PobierzWszystkieDaneNew: the group's complete quote archive downloaded and
// its data.db rebuilt from it, the summary copied into Indeks, the group's
// download row finished and the download recorded in Pobrane. The old
// data.db stays until the new one is whole.
#pragma once

#include <string>

#include "net/archive_merge.h"
#include "net/downloader.h"

namespace kestrova::net {

inline constexpr const char* kQuoteArchivePath = "/Mody/PRO/get_zip_dane_pro.php";

/// True when the archive was downloaded and data.db rebuilt. FILE is the
/// requested file name ("full").
bool PobierzWszystkieDaneNew(TPobieracz& worker, const std::string& file, const std::string& group);

/// What the archive routines take from the worker.
ArchiveMergeContext MergeContextOf(TPobieracz& worker);

}  // namespace kestrova::net
