/*
 * Turns a document argument into a group and an instrument, or into a reason to show the user. The
 * path is resolved first; extension, file type and size are checked before the content is read, so
 * an unsuitable file is refused without being loaded. The first failed check sets the reason and
 * ends the reading. DocumentErrorText puts that reason after a colon and adds the full stop, so
 * the reasons start in lower case and carry none.
 */
#include "tools/kestro/document.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <system_error>

#include "db/received_archive.h"
#include "platform/machine.h"

namespace kestrova::kestro {
namespace {

// Documents are a few lines; anything larger is not one.
constexpr std::uintmax_t kLargestDocument = 64 * 1024;

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // bytes of UTF-8 text can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  // The "\r" matters for files with Windows line ends, where std::getline leaves it at the end of
  // the line.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

platform::NativePath DocumentPath(const std::string& argument) {
  // The argument is UTF-8 text: never through the system's narrow code page.
  const platform::NativePath asGiven = platform::PathFromText(argument);
  if (platform::PathExists(asGiven)) return asGiven;
  try {
    return platform::HostPath(argument);
  } catch (const std::exception&) {
    // An argument that cannot be mapped keeps its given path, so ReadDocument's checks refuse it
    // instead of an exception leaving this function.
    return asGiven;
  }
}

std::optional<Document> ReadDocument(const std::string& argument, std::string& reason) {
  Document document;
  document.file = DocumentPath(argument);
  const std::string extension = Lower(platform::PathText(document.file.extension()));
  if (extension != ".kvi" && extension != ".kvs") {
    reason = "to nie jest dokument programu (oczekiwano pliku .kvi lub .kvs)";
    return std::nullopt;
  }
  if (!platform::IsRegularFile(document.file)) {
    reason = "plik nie istnieje";
    return std::nullopt;
  }
  const std::optional<std::uintmax_t> size = platform::FileSize(document.file);
  if (!size || *size > kLargestDocument) {
    reason = "plik jest za duży na dokument programu";
    return std::nullopt;
  }
  const std::optional<std::string> content = platform::ReadWholeFile(document.file);
  if (!content) {
    reason = "nie można odczytać pliku";
    return std::nullopt;
  }
  std::istringstream in(*content);
  bool header = false;
  bool instrumentGiven = false;
  std::string instrumentText;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty()) continue;
    if (!header) {
      // The first line that is not blank must be exactly this header, case included; otherwise the
      // loop ends with header still false.
      if (line != "[Kestrova]") break;
      header = true;
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = Lower(Trim(line.substr(0, equals)));
    const std::string value = Trim(line.substr(equals + 1));
    // Names match in any case, unknown ones are ignored, and of a repeated name the last value
    // counts.
    if (name == "grupa") document.group = value;
    if (name == "instrument") {
      // Remembered apart from the text so that "Instrument=" with nothing after it is still
      // converted and checked, while a document without the line keeps 0.
      instrumentGiven = true;
      instrumentText = value;
    }
  }
  if (!header) {
    reason = "plik nie jest dokumentem programu Kestrova";
    return std::nullopt;
  }
  if (document.group.empty()) {
    reason = "dokument nie wskazuje grupy";
    return std::nullopt;
  }
  if (instrumentGiven) {
    document.instrument = db::InstrumentNumber(instrumentText);
    if (document.instrument <= 0) {
      reason = "numer instrumentu „" + instrumentText + "” jest nieprawidłowy";
      return std::nullopt;
    }
  }
  return document;
}

std::string DocumentErrorText(const std::string& argument, const std::string& reason) {
  return "Nie można otworzyć dokumentu „" + argument + "”: " + reason + ".";
}

}  // namespace kestrova::kestro
