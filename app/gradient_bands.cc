// The gradient's bands, with no toolkit: both views paint them.
#include <cfenv>
#include <cmath>

#include "app/gradient.h"

namespace kestrova::app {

namespace {

// Rounds to the nearest integer, halves to the even neighbour (banker's
// rounding, the default rounding mode of the floating-point unit).
int RoundHalfEven(double x) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const int result = static_cast<int>(std::nearbyint(x));
  std::fesetround(saved);
  return result;
}

}  // namespace

GradientBand BandOf(int i, int height) {
  GradientBand band;
  band.top = RoundHalfEven(static_cast<double>(i) * height / kGradientBands);
  band.bottom = RoundHalfEven(static_cast<double>(i + 1) * height / kGradientBands);
  band.blue = RoundHalfEven(static_cast<double>(i) / kGradientBands * 205 + 50);
  return band;
}

}  // namespace kestrova::app
