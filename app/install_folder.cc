#include "app/install_folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kestrova::app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string InstallFolderWithBackslash(const std::string& path) {
  std::size_t begin = 0;
  std::size_t end = path.size();
  while (begin < end && IsBlank(path[begin])) ++begin;
  while (end > begin && IsBlank(path[end - 1])) --end;
  std::string folder = path.substr(begin, end - begin);
  if (!folder.empty() && folder.back() == '/') folder.back() = '\\';
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::optional<std::string> InstallFolderProblem(const std::string& path,
                                                const std::vector<std::string>& drives) {
  if (path.empty()) return std::string("Podaj katalog instalacji programu.");
  const bool driveLetter = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (!driveLetter) {
    return std::string(
        "Katalog instalacji musi być pełną ścieżką z literą dysku, na przykład "
        "C:\\Program Files\\Norvik\\Kestrova\\.");
  }
  const std::string drive = std::string(1, Upper(path[0])) + ":\\";
  const bool known = std::any_of(drives.begin(), drives.end(), [&](const std::string& d) {
    return d.size() >= 2 && Upper(d[0]) == drive[0] && d[1] == ':';
  });
  if (!known) {
    return "Dysk " + drive.substr(0, 2) +
           " nie istnieje. Wybierz katalog instalacji na jednym z dysków komputera.";
  }
  for (std::size_t i = 2; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 32 || std::strchr("<>:\"|?*", c) != nullptr) {
      return std::string(
          "Nazwa katalogu instalacji nie może zawierać znaków < > : \" | ? * ani znaków "
          "sterujących.");
    }
  }
  // A name of only dots or ending in a dot or a blank is not kept by Windows.
  std::size_t start = 3;
  while (start < path.size()) {
    std::size_t stop = path.find_first_of("\\/", start);
    if (stop == std::string::npos) stop = path.size();
    const std::string name = path.substr(start, stop - start);
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
      return "Nazwa katalogu \"" + name + "\" nie może kończyć się kropką ani spacją.";
    }
    if (name.empty() && stop < path.size()) {
      return std::string("Ścieżka katalogu instalacji zawiera dwa ukośniki pod rząd.");
    }
    start = stop + 1;
  }
  return std::nullopt;
}

}  // namespace kestrova::app
