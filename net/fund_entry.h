// One instrument of a group the downloader has loaded (Wczytja_Caly_Indeks_GRP):
// an entry of the worker's list AllFunds.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova::net {

/// One instrument of a loaded group. A group loaded again has its old
/// entries marked dead (Lp -1, PLK empty, GrpIdx -1); they stay.
struct FundEntry {
  std::string R1;
  std::string PLK;
  int32_t Lp = 0;
  std::string G3;
  std::string GRP;
  int32_t G7 = 0;
  std::string G2;
  std::string R9;
  std::string R10;
  int32_t GrpIdx = -1;
};

}  // namespace kestrova::net
