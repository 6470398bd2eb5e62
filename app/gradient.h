// The blue background of the wizard and the update notice: 300 horizontal
// bands from dark blue (50) at the top to bright blue (254) at the bottom.
#pragma once

class QPainter;

namespace kestrova::app {

inline constexpr int kGradientBands = 300;

struct GradientBand {
  int top = 0;     // first row of the band
  int bottom = 0;  // first row below it
  int blue = 0;    // the colour is (0, 0, blue)
};

/// Band I (0 .. 299) of a client area HEIGHT rows high: rows
/// [I * H / 300] to [(I + 1) * H / 300], blue [I / 300 * 205 + 50], each
/// rounded to the nearest integer with halves going to the even neighbour.
GradientBand BandOf(int i, int height);

/// Paints every band across WIDTH.
void PaintGradient(QPainter& painter, int width, int height);

}  // namespace kestrova::app
