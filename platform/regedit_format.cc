/*
 * Converts between registry trees and regedit's version 5 text, in both directions. Reading
 * decodes the bytes, splits them into lines and turns these into a list of entries, which the hive
 * reader then applies in order to a new tree. Writing walks a tree and emits a header and value
 * lines for each key. The two sides must stay matched: quoting, the closing NUL of hex strings and
 * the continuation lines are undone by the parser exactly as the writer makes them. Errors are
 * thrown as RegistryError, on the parsing side with the line number in front.
 */
#include "platform/regedit_format.h"

#include <cstdio>

#include "platform/case_fold.h"
#include "platform/utf8.h"

namespace kestrova::platform {
namespace {

constexpr std::string_view kEol = "\r\n";

[[noreturn]] void Fail(int line, const std::string& what) {
  throw RegistryError("line " + std::to_string(line) + ": " + what);
}

std::string_view TrimRight(std::string_view s) {
  // Lines are split at "\n" only, so the "\r" of a CRLF ending is still there and is dropped here
  // along with blanks.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// Reads a quoted text at the start of S (which begins with '"'); returns the
// unescaped text and leaves S after the closing quote.
std::string ReadQuoted(std::string_view& s, int line) {
  std::string out;
  // Starts behind the opening quote, which the caller has already seen.
  size_t i = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') break;
    // A backslash makes the next character literal, whatever it is: \" gives a quote and \n gives
    // the letter n, not a line break.
    if (c == '\\' && i + 1 < s.size()) {
      out += s[++i];
      continue;
    }
    out += c;
  }
  // Reaching the end without a break means that no unescaped quote closed the text.
  if (i >= s.size()) Fail(line, "missing closing quote");
  s.remove_prefix(i + 1);
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a hex(1) list ("41,00,42,00"), spaces allowed.
std::string ParseHexBytes(std::string_view list, int line) {
  std::string bytes;
  std::string digits;
  // Ends one byte: called at each comma and once after the loop, so "41,,42" and "41," both fail
  // on an empty byte. A single digit is accepted, "a" being 0x0A.
  auto flush = [&] {
    if (digits.empty()) Fail(line, "empty byte in a hex list");
    if (digits.size() > 2) Fail(line, "bad byte in a hex list");
    int value = 0;
    for (char c : digits) value = value * 16 + HexDigit(c);
    bytes += static_cast<char>(value);
    digits.clear();
  };
  list = TrimLeft(TrimRight(list));
  // An empty list is an empty string, not an error; without this return the last flush would
  // reject it.
  if (list.empty()) return bytes;
  for (char c : list) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      flush();
    } else if (HexDigit(c) >= 0) {
      digits += c;
    } else {
      Fail(line, "bad character in a hex list");
    }
  }
  flush();
  return bytes;
}

bool NeedsHex(const std::string& text) {
  // The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up do not look negative and
  // count as control characters. A tab does count and sends the text to hex.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The inverse of ReadQuoted: a\b becomes "a\\b". Control characters are not handled here, so
// ValueData asks NeedsHex first.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Names have no hex form to fall back on as string values do, and a line break inside one would
// split its line when the text is read again.
void CheckName(const std::string& name, const char* what) {
  if (name.find_first_of("\r\n") != std::string::npos) {
    throw RegistryError(std::string("A ") + what +
                        " name with a line break cannot be stored: " + name);
  }
}

std::string ValueData(const RegistryValue& value) {
  if (value.kind == ValueKind::Dword) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "dword:%08x", value.dword);
    return buf;
  }
  if (!NeedsHex(value.text)) return Quote(value.text);
  std::u16string units = Utf8ToUtf16(value.text, u'\uFFFD');
  // The closing NUL that ParseHexString takes off again. With it, "A" and a line feed are written
  // as 41,00,0a,00,00,00.
  units += u'\0';
  std::string out = "hex(1):";
  // The column counts from "hex(1):" and leaves out the value name in front of it, so a line with
  // a long name runs wider than the limit.
  size_t column = out.size();
  size_t count = units.size() * 2;
  size_t index = 0;
  char buf[4];
  for (char16_t unit : units) {
    for (int half = 0; half < 2; ++half) {
      std::snprintf(buf, sizeof buf, "%02x", half == 0 ? (unit & 0xFF) : (unit >> 8));
      out += buf;
      column += 2;
      // A comma, and with it a line break, comes only between bytes, so the list never ends in a
      // comma or a dangling backslash. The first line starts at column 7 and breaks after 24 bytes
      // (7 + 24 * 3 = 79); later ones start at 2 and break after 25 (77).
      if (++index < count) {
        out += ',';
        ++column;
        if (column > 76) {
          out += "\\";
          out += kEol;
          out += "  ";
          column = 2;
        }
      }
    }
  }
  return out;
}

// The header line and the value lines of one key.
void WriteKeyLines(const RegistryKeyNode& node, const std::string& fullName, std::string& out) {
  out += "[" + fullName + "]";
  out += kEol;
  for (const auto& [folded, entry] : node.values) {
    const auto& [name, value] = entry;
    CheckName(name, "value");
    out += name.empty() ? std::string("@") : Quote(name);
    out += "=" + ValueData(value);
    out += kEol;
  }
  out += kEol;
}

// TOP and its subtree, each key before its subkeys, in the tree's order. The
// walk keeps its own stack, so no depth of the tree can exhaust the thread's.
void WriteKey(const RegistryKeyNode& top, const std::string& fullName, bool withSelf,
              std::string& out) {
  // Holds a plain pointer into the tree, so the tree must not change during the walk.
  struct Pending {
    const RegistryKeyNode* node;
    std::string fullName;
  };
  std::vector<Pending> pending;
  auto addSubkeys = [&](const RegistryKeyNode& node, const std::string& name) {
    // Pushed in reverse because the stack gives back the last one first: subkeys A, B are pushed
    // as B, A and written as A, B, with A's whole subtree before B.
    for (auto it = node.subkeys.rbegin(); it != node.subkeys.rend(); ++it) {
      const RegistryKeyNode& child = *it->second;
      CheckName(child.name, "key");
      pending.push_back({&child, name + "\\" + child.name});
    }
  };
  // The top key's own header may be left out, but never when it has values, since they would then
  // have no key to stand under.
  if (withSelf || !top.values.empty()) WriteKeyLines(top, fullName, out);
  addSubkeys(top, fullName);
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    WriteKeyLines(*next.node, next.fullName, out);
    addSubkeys(*next.node, next.fullName);
  }
}

// The lines of a .reg text (split at line feeds), without a leading
// UTF-8 byte order mark.
std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  // The "<=" lets a text that ends in a line feed yield one last empty line, and an empty text
  // yield one empty line. The views point into the caller's text, which must outlive them.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The comparison is exact, including letter case. Only leading blanks are forgiven here; the
// caller has already trimmed the right end.
void RequireHeader(std::string_view line, int lineNo) {
  if (TrimLeft(line) != kRegeditHeader) {
    Fail(lineNo, "not a \"" + std::string(kRegeditHeader) + "\" file");
  }
}

// "[KEY]" opens a key, "[-KEY]" deletes one with its subtree.
RegEntry ParseKeyLine(std::string_view line, int lineNo) {
  // The size test rejects "[]". "[-]" passes it and fails below, once the minus is removed and no
  // name is left.
  if (line.back() != ']' || line.size() < 3) Fail(lineNo, "broken key line");
  std::string_view inner = line.substr(1, line.size() - 2);
  RegEntry entry;
  entry.line = lineNo;
  if (inner.front() == '-') {
    entry.kind = RegEntry::Kind::DeleteKey;
    inner.remove_prefix(1);
  } else {
    entry.kind = RegEntry::Kind::Key;
  }
  entry.key = std::string(inner);
  if (entry.key.empty()) Fail(lineNo, "empty key name");
  return entry;
}

// "dword:" followed by one to eight hexadecimal digits.
RegistryValue ParseDword(std::string_view digits, int lineNo) {
  // Eight digits fill 32 bits exactly, so the sum below cannot overflow. For "2a" it runs 2, then
  // 2 * 16 + 10 = 42.
  if (digits.empty() || digits.size() > 8) Fail(lineNo, "bad dword value");
  uint32_t value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) Fail(lineNo, "bad dword value");
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return RegistryValue::Dword(value);
}

// A hex list that ends with a backslash goes on in the next line; LINES[I]
// is the value's line, and I is left at the list's last line.
std::string JoinHexLines(std::string_view first, const std::vector<std::string_view>& lines,
                         size_t& i, int lineNo) {
  std::string list(first);
  while (!list.empty() && list.back() == '\\') {
    list.pop_back();
    // The index moves in the caller's loop too, so the continuation lines are not parsed again as
    // lines of their own. The error names the line where the value began.
    if (++i >= lines.size()) Fail(lineNo, "hex list cut short");
    list += TrimLeft(TrimRight(lines[i]));
  }
  return list;
}

// A hex(1) string: UTF-16LE code units, normally ended by one NUL that is
// not part of the text. Further NULs before it are the text's own.
RegistryValue ParseHexString(std::string_view list, int lineNo) {
  std::string bytes = ParseHexBytes(list, lineNo);
  if (bytes.size() % 2 != 0) Fail(lineNo, "odd number of bytes in a string");
  std::u16string units;
  for (size_t k = 0; k < bytes.size(); k += 2) {
    // The low byte comes first: 41,00 gives 0x0041. The casts to unsigned char keep a byte such as
    // 0xFF from being sign-extended over the other half.
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                   (static_cast<unsigned char>(bytes[k + 1]) << 8));
  }
  // Removes one NUL only, the one ValueData added, so a text that itself ends in NUL comes back
  // whole.
  if (!units.empty() && units.back() == u'\0') units.pop_back();
  return RegistryValue::String(Utf16ToUtf8(units));
}

// What follows "=" in a value line: "-" (delete), a quoted string, a dword
// or a hex(1) string (which may go on over the next lines).
RegEntry::Kind ParseValueData(std::string_view rest, const std::vector<std::string_view>& lines,
                              size_t& i, int lineNo, RegistryValue& value) {
  if (rest == "-") return RegEntry::Kind::DeleteValue;
  if (!rest.empty() && rest.front() == '"') {
    value = RegistryValue::String(ReadQuoted(rest, lineNo));
    // ReadQuoted has moved the view past the closing quote, so only blanks may be left.
    if (!TrimLeft(rest).empty()) Fail(lineNo, "text after the closing quote");
  } else if (StartsWithIgnoreCase(rest, "dword:")) {
    value = ParseDword(rest.substr(6), lineNo);
  } else if (StartsWithIgnoreCase(rest, "hex(1):")) {
    value = ParseHexString(JoinHexLines(rest.substr(7), lines, i, lineNo), lineNo);
  } else {
    Fail(lineNo, "a value kind other than a string or a dword");
  }
  return RegEntry::Kind::Value;
}

// '@=DATA' (the default value) or '"NAME"=DATA' of KEY, in LINES[I].
RegEntry ParseValueLine(const std::vector<std::string_view>& lines, size_t& i,
                        const std::string& key) {
  RegEntry entry;
  // Taken before the data is parsed, because a continued hex list moves the index on.
  entry.line = static_cast<int>(i + 1);
  entry.key = key;
  std::string_view rest = TrimRight(lines[i]);
  // The caller lets through only lines that begin with "@" or a quote. For "@" the name stays
  // empty, which stands for the default value.
  if (rest.front() == '@') {
    rest.remove_prefix(1);
  } else {
    entry.name = ReadQuoted(rest, entry.line);
  }
  rest = TrimLeft(rest);
  if (rest.empty() || rest.front() != '=') Fail(entry.line, "missing \"=\" after the value name");
  rest = TrimLeft(rest.substr(1));
  entry.kind = ParseValueData(rest, lines, i, entry.line, entry.value);
  return entry;
}

}  // namespace

std::string_view RootKeyName(RootKey root) {
  switch (root) {
    case RootKey::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RootKey::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RootKey::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  return "";
}

std::optional<RootedKey> ParseRootedKey(std::string_view fullName) {
  size_t slash = fullName.find('\\');
  // Without a backslash the whole text is the root and the path is empty; "hklm\SOFTWARE" gives
  // LocalMachine and "SOFTWARE".
  std::string_view first = fullName.substr(0, slash);
  std::string rest = slash == std::string_view::npos ? "" : std::string(fullName.substr(slash + 1));
  static const struct {
    std::string_view shortName;
    RootKey root;
  } kRoots[] = {{"HKLM", RootKey::LocalMachine},
                {"HKCU", RootKey::CurrentUser},
                {"HKCR", RootKey::ClassesRoot}};
  for (const auto& r : kRoots) {
    if (EqualsIgnoreCase(first, r.shortName) || EqualsIgnoreCase(first, RootKeyName(r.root))) {
      return RootedKey{r.root, rest};
    }
  }
  return std::nullopt;
}

std::string RegFileBytes(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : Utf8ToUtf16(text, u'\uFFFD')) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string RegFileText(std::string_view bytes) {
  if (bytes.substr(0, 2) != "\xFF\xFE") return std::string(bytes);
  std::u16string units;
  // Stops before a lone last byte, which is replaced after the loop instead of being read past the
  // end.
  for (size_t k = 2; k + 1 < bytes.size(); k += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                   (static_cast<unsigned char>(bytes[k + 1]) << 8));
  }
  if (bytes.size() % 2 != 0) units += u'\uFFFD';  // a last byte without its pair
  return Utf16ToUtf8(units);
}

std::vector<RegEntry> ParseRegText(std::string_view text) {
  // Must stay alive for the whole function, since the lines are views into it.
  const std::string decoded = RegFileText(text);
  const std::vector<std::string_view> lines = SplitLines(decoded);
  std::vector<RegEntry> entries;
  bool sawHeader = false;
  std::optional<std::string> currentKey;  // the key the value lines belong to
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    std::string_view line = TrimRight(lines[i]);
    if (TrimLeft(line).empty()) continue;
    // The first line that is not blank must be the header, so a comment line before it is
    // rejected.
    if (!sawHeader) {
      RequireHeader(line, lineNo);
      sawHeader = true;
      continue;
    }
    if (line.front() == ';') continue;
    if (line.front() == '[') {
      RegEntry entry = ParseKeyLine(line, lineNo);
      if (entry.kind == RegEntry::Kind::Key) {
        currentKey = entry.key;
      } else {
        // A deleted key takes no values: a value line after "[-KEY]" fails until another key is
        // opened.
        currentKey.reset();
      }
      entries.push_back(std::move(entry));
      continue;
    }
    if (line.front() != '@' && line.front() != '"') Fail(lineNo, "not a key or a value line");
    if (!currentKey) Fail(lineNo, "a value outside a key");
    entries.push_back(ParseValueLine(lines, i, *currentKey));
  }
  if (!sawHeader) Fail(1, "not a \"" + std::string(kRegeditHeader) + "\" file");
  return entries;
}

std::string WriteRegText(const RegistryKeyNode& node, const std::string& fullName, bool withSelf) {
  std::string out(kRegeditHeader);
  out += kEol;
  out += kEol;
  WriteKey(node, fullName, withSelf, out);
  return out;
}

RegistryTree ParseHiveText(std::string_view text, std::string_view rootName) {
  RegistryTree tree;
  for (const RegEntry& entry : ParseRegText(text)) {
    std::string_view key = entry.key;
    // The prefix alone would also accept a longer root name that merely starts the same, so a
    // backslash or the end of the key must follow it.
    if (!StartsWithIgnoreCase(key, rootName) ||
        (key.size() > rootName.size() && key[rootName.size()] != '\\')) {
      Fail(entry.line, "a key outside " + std::string(rootName) + ": " + entry.key);
    }
    KeyPath path = SplitKeyPath(key.substr(rootName.size()));
    // Only entries that would create a key are checked against the limits; deletions create none.
    if (entry.kind == RegEntry::Kind::Key || entry.kind == RegEntry::Kind::Value) {
      try {
        CheckKeyLimits(path);
      } catch (const RegistryError& e) {
        // Thrown again so that the message carries the line number, which CheckKeyLimits does not
        // know.
        Fail(entry.line, e.what());
      }
    }
    // Entries take effect in file order, so a later value replaces an earlier one of the same
    // name, and a deletion affects only what came before it.
    switch (entry.kind) {
      case RegEntry::Kind::Key:
        tree.Create(path);
        break;
      case RegEntry::Kind::DeleteKey:
        tree.DeleteKeyTree(path);
        break;
      case RegEntry::Kind::Value:
        tree.WriteValue(path, entry.name, entry.value);
        break;
      case RegEntry::Kind::DeleteValue:
        tree.DeleteValue(path, entry.name);
        break;
    }
  }
  return tree;
}

std::string WriteHiveText(const RegistryTree& tree, std::string_view rootName) {
  // The root key's header appears only if it holds values. The result is UTF-8 text; RegFileBytes
  // makes the UTF-16LE file form from it.
  return WriteRegText(tree.Top(), std::string(rootName), false);
}

}  // namespace kestrova::platform
