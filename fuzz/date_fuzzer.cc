// TekstNaDate on any text: a day number it gives is written by DataNaTekst
// and read again to the same day; anything else falls back to 1 January
// 1910 or raises the invalid-date error, never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace base = kestrova::base;
  std::string text(reinterpret_cast<const char*>(data), size);
  int32_t day = 0;
  try {
    day = base::TekstNaDate(text);
  } catch (const base::InvalidDateError&) {
    return 0;
  }
  static const int32_t kFallback = base::EncodeDate(1910, 1, 1);
  if (day < kFallback) std::abort();
  if (base::TekstNaDate(base::DataNaTekst(day)) != day) std::abort();
  return 0;
}
