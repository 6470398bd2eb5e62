/*
 * Judges names by their text alone, without asking the file system, and breaks Windows paths into
 * components. The splitting does not test the names it finds, so its components come out
 * unchecked. RefusedComponent serves a name already judged bad and does no judging itself.
 */
#include "platform/windows_names.h"

#include <string>
#include <vector>

namespace kestrova::platform {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// The name before its first dot, without the spaces before that dot,
// names a device: Windows opens the device whatever the extension.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string upper = UpperAscii(base);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  if (upper.size() < 4) return false;
  const std::string_view stem = std::string_view(upper).substr(0, 3);
  if (stem != "COM" && stem != "LPT") return false;
  // "COM10" leaves "10" here, two bytes that match no superscript, so it is an ordinary name.
  const std::string_view digit = std::string_view(upper).substr(3);
  if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
  // Superscript one, two and three (U+00B9, U+00B2, U+00B3).
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

bool WindowsRefusesName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return true;
  // Unsigned, because as negative chars the bytes of non-ASCII UTF-8 would fall below 0x20 and be
  // refused.
  for (unsigned char c : name) {
    if (c < 0x20) return true;
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '/':
      case '\\':
      case '|':
      case '?':
      case '*':
        return true;
      default:
        break;
    }
  }
  return IsDeviceName(name);
}

// PARTS is not cleared first: components already in it stay in front, and a ".." can remove them.
void SplitWindowsPath(std::string_view path, char& drive, std::vector<std::string>& parts) {
  drive = 'c';
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    drive = static_cast<char>(path[0] | 0x20);
    path.remove_prefix(2);
  }
  std::string part;
  auto flush = [&] {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/')
      flush();
    else
      part += c;
  }
  // The last component has no separator after it to flush it.
  flush();
}

// The 256 added bytes alone pass the limit, even for an empty name.
std::string RefusedComponent(const std::string& name) { return name + std::string(256, '#'); }

}  // namespace kestrova::platform
