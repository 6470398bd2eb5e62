// What the toolkit-free wizard tests measure text with, in place of a
// toolkit's font metrics.
#pragma once

#include <string>

#include "app/wizard_model.h"

namespace kestrova::app {

/// Text measured as a toolkit would roughly: 7 pixels a character, lines of
/// 15 pixels, wrapped at the width.
class CharacterMeasure : public TextMeasure {
 public:
  Rect FittedSize(const ControlRow&, const std::string& text) override {
    return {0, 0, static_cast<int>(text.size()) * 7, 15};
  }
  int WrappedHeight(const ControlRow&, const std::string& text, int width) override {
    const int perLine = width / 7;
    return 15 * static_cast<int>((text.size() + perLine - 1) / perLine);
  }
};

}  // namespace kestrova::app
