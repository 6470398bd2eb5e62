/*
 * Splits the arguments in one pass into the screenshot file and the document path, which takes
 * whatever is not the option.
 */
#include "tools/kestro/command_line.h"

namespace kestrova::kestro {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool firstPiece = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // As the last argument, with no file after it, the option joins the document path.
    if (arguments[i] == "--screenshot" && i + 1 < arguments.size()) {
      line.screenshot = arguments[++i];
      continue;
    }
    if (!firstPiece) line.document += ' ';
    line.document += arguments[i];
    firstPiece = false;
  }
  return line;
}

}  // namespace kestrova::kestro
