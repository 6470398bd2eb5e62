// The largest reply the setup takes from each text exchange with the data
// server. A reply beyond its bound is refused as a failed request, before
// it takes the memory it asks for. Each bound leaves a margin of ten or more
// over the largest reply a real data server sends:
//   group list  at most 256 groups of some 200 bytes a row (50 kB)
//   file list   some dozens of program files of some 100 bytes a row
//   date list   at most 4096 instruments a group (the quote file's index
//               holds no more) of at most 64 bytes a line (256 kB)
//   index       those 4096 instruments with their linked ones, some 400
//               bytes a row of 30 fields (1.6 MB), the archive that carries
//               it and its unpacked entry alike
#pragma once

#include <cstdint>

namespace kestrova::net {

inline constexpr int64_t kGroupListBound = int64_t{1} << 20;
inline constexpr int64_t kFileListBound = int64_t{1} << 20;
inline constexpr int64_t kDateListBound = int64_t{4} << 20;
inline constexpr int64_t kIndexBound = int64_t{16} << 20;
/// A text request that names no bound of its own.
inline constexpr int64_t kTextReplyBound = kIndexBound;

}  // namespace kestrova::net
