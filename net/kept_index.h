// The updater's check before it leaves a group's Indeks rows as they are:
// the rows on disk must be exactly those that writing the index just
// received and then the summaries of the group's data.db (ZapiszIndexNew)
// would give, so that keeping them changes nothing but the writing.
#pragma once

#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "net/downloader.h"
#include "net/index_downloads.h"

namespace kestrova::net {

/// True when GROUP's Indeks rows (in the order they were written) equal,
/// column by column, the storable rows of the worker's IndexRows with R7 to R10 of every
/// instrument of IMAGE, and of the rows linked to it, as ZapiszIndexNew
/// would write them. False when anything cannot be read or computed. When
/// true, FUNDS (when given) receives the rows as Wczytja_Caly_Indeks_GRP
/// reads them, so that the group is reloaded without reading them again.
bool IndexRowsCurrent(TPobieracz& worker, const std::string& group, const db::ArchiveIndex& image,
                      std::vector<IndexFundRow>* funds = nullptr);

}  // namespace kestrova::net
