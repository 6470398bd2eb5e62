#include "tools/reg/reg_commands.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/regedit_format.h"

namespace kestrova::tools {
namespace {

using platform::EqualsIgnoreCase;
using platform::RegistryError;
using platform::RegistryValue;
using platform::RootKey;
using platform::ValueKind;

constexpr const char* kDone = "The operation completed successfully.";
constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";
constexpr const char* kUsage =
    "REG QUERY KeyName [/v ValueName | /ve] [/s]\n"
    "REG ADD KeyName [/v ValueName | /ve] [/t REG_SZ | REG_DWORD] [/d Data] [/f]\n"
    "REG DELETE KeyName [/v ValueName | /ve | /va] [/f]\n"
    "REG EXPORT KeyName FileName [/y]\n"
    "REG IMPORT FileName\n"
    "\n"
    "  KeyName  ROOTKEY\\SubKey, ROOTKEY one of HKLM, HKCU, HKCR (or\n"
    "           HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT)\n"
    "  The registry is the one of the machine at KESTROVA_ROOT.\n";
constexpr const char* kCancelled = "The operation was cancelled by the user.";

// The command line split into its key, further words and switches.
struct Switches {
  std::vector<std::string> words;        // the key, then FILE for export
  // No value here means neither switch was given, while a held "" names the key's default value.
  // Test whether the optional is set, not whether the text is empty, or /ve would be taken for no
  // switch.
  std::optional<std::string> valueName;  // /v NAME, or "" for /ve
  bool allValues = false;                // /va
  std::optional<std::string> type;       // /t
  std::optional<std::string> data;       // /d
  bool force = false;                    // /f
  bool overwriteFile = false;            // /y
  bool recursive = false;                // /s
  bool bad = false;
};

// These two carry no data: RunReg picks the message by type, so a command can give up at any depth
// without passing an error stream down.
struct SyntaxError {};
struct AccessDenied {};

// A hive this user may not change is refused before anything is asked.
void RequireWrite(platform::Registry& registry, RootKey root) {
  if (!registry.CanWrite(root)) throw AccessDenied{};
}

// Reads the switches without judging whether they suit the command; each command does that itself.
// Reading starts at 1 because args[0] is the command, and empty args give an empty result. An
// unknown switch is kept as a word, so "QUERY HKLM /x" has two words and fails the count in Query.
Switches ParseSwitches(const std::vector<std::string>& args) {
  Switches s;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto is = [&](const char* name) {
      return EqualsIgnoreCase(a, std::string("/") + name) ||
             EqualsIgnoreCase(a, std::string("-") + name);
    };
    // Takes the following argument whatever it looks like, so "/d /f" stores "/f" as data and does
    // not set force. It moves the loop's own index, which keeps the argument from being read again
    // as a switch.
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) throw SyntaxError{};
      return args[++i];
    };
    // /v and /ve fill the same field, so this refuses the two together as well as either one
    // twice.
    auto once = [&](bool already) {
      if (already) throw SyntaxError{};
    };
    if (is("v")) {
      once(s.valueName.has_value());
      s.valueName = next();
    } else if (is("ve")) {
      once(s.valueName.has_value());
      s.valueName = "";
    } else if (is("va")) {
      s.allValues = true;
    } else if (is("t")) {
      once(s.type.has_value());
      s.type = next();
    } else if (is("d")) {
      once(s.data.has_value());
      s.data = next();
    } else if (is("f")) {
      s.force = true;
    } else if (is("y")) {
      s.overwriteFile = true;
    } else if (is("s")) {
      s.recursive = true;
    } else if (is("reg:32") || is("reg:64")) {
      // One view only: the setup is a 32-bit program and never asks for another.
    } else {
      s.words.push_back(a);
    }
  }
  return s;
}

// The key named on the command line: its root, its path and the full name
// reg.exe prints (the long root name and the path as typed).
struct NamedKey {
  RootKey root;
  std::string path;
  std::string fullName;
};

// Trailing backslashes are dropped so that subkey names can be appended with exactly one
// separator: a parsed path "Software\" becomes "Software". A bare root gives an empty path, which
// the commands that change a single key test for.
NamedKey ParseKey(const std::string& text) {
  auto parsed = platform::ParseRootedKey(text);
  if (!parsed) throw SyntaxError{};
  std::string path = parsed->key;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  std::string full(platform::RootKeyName(parsed->root));
  if (!path.empty()) full += "\\" + path;
  return {parsed->root, path, full};
}

std::string TypeName(const RegistryValue& value) {
  return value.kind == ValueKind::Dword ? "REG_DWORD" : "REG_SZ";
}

std::string DataText(const RegistryValue& value) {
  if (value.kind == ValueKind::String) return value.text;
  char buf[16];
  // The longest result is "0xffffffff", 10 characters and the terminator, so the buffer has room
  // to spare. A value of 16 prints as "0x10".
  std::snprintf(buf, sizeof buf, "0x%x", value.dword);
  return buf;
}

void PrintValue(std::ostream& out, const std::string& name, const RegistryValue& value) {
  out << "    " << (name.empty() ? "(Default)" : name) << "    " << TypeName(value) << "    "
      << DataText(value) << "\n";
}

// Only the first character counts, in either case. End of input and an empty line both mean no, so
// a run without answers changes nothing that needed one.
bool Confirm(std::istream& in, std::ostream& out, const std::string& question) {
  out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(in, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Prints a key before its subkeys, going down depth first. fullName is what is shown and path is
// what the registry is asked for; both grow by the same name at each level, while key supplies
// only the root.
void PrintKeyValues(platform::Registry& registry, const NamedKey& key, const std::string& fullName,
                    const std::string& path, bool recursive, std::ostream& out) {
  out << "\n" << fullName << "\n";
  for (const auto& name : registry.ValueNames(key.root, path)) {
    // A listed name whose value cannot be read back is left out.
    if (auto value = registry.ReadValue(key.root, path, name)) PrintValue(out, name, *value);
  }
  if (!recursive) return;
  for (const auto& sub : registry.SubkeyNames(key.root, path)) {
    // Under a bare root the path is empty, and joining it as usual would give a path with a
    // leading backslash.
    PrintKeyValues(registry, key, fullName + "\\" + sub, path.empty() ? sub : path + "\\" + sub,
                   true, out);
  }
}

int Query(const Switches& s, platform::Registry& registry, std::ostream& out, std::ostream& err) {
  if (s.words.size() != 1 || s.type || s.data || s.allValues || s.overwriteFile) {
    throw SyntaxError{};
  }
  NamedKey key = ParseKey(s.words[0]);
  if (!registry.KeyExists(key.root, key.path)) {
    err << kNotFound << "\n";
    return 1;
  }
  if (s.valueName) {
    auto value = registry.ReadValue(key.root, key.path, *s.valueName);
    if (!value) {
      err << kNotFound << "\n";
      return 1;
    }
    out << "\n" << key.fullName << "\n";
    PrintValue(out, *s.valueName, *value);
    out << "\n";
    return 0;
  }
  PrintKeyValues(registry, key, key.fullName, key.path, s.recursive, out);
  // The recursive print has already shown the subkeys with their values; without /s only the names
  // of the direct subkeys follow.
  if (s.recursive) return 0;
  out << "\n";
  for (const auto& sub : registry.SubkeyNames(key.root, key.path)) {
    out << key.fullName << "\\" << sub << "\n";
  }
  return 0;
}

// Accepts decimal, or hexadecimal after 0x, up to 0xFFFFFFFF; other text gives nullopt.
std::optional<uint32_t> ParseDword(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    size_t used = 0;
    unsigned long long value;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      value = std::stoull(text.substr(2), &used, 16);
      // stoull counts only the digits after the prefix, so the 2 makes used comparable with the
      // full length: "0x1F" reads 2 characters, used becomes 4, and the value is 31.
      used += 2;
    } else {
      // stoull accepts a minus sign and wraps the number round to a large unsigned one, so signs
      // are refused before it is called.
      if (text[0] == '-' || text[0] == '+') return std::nullopt;
      value = std::stoull(text, &used, 10);
    }
    // stoull stops quietly at the first character it cannot use: "12ab" leaves used at 2 against a
    // length of 4 and is refused here.
    if (used != text.size() || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
  } catch (const std::exception&) {
    // stoull throws when there are no digits and when the number does not fit in 64 bits; both
    // count as a bad number.
    return std::nullopt;
  }
}

int Add(const Switches& s, platform::Registry& registry, std::istream& in, std::ostream& out) {
  if (s.words.size() != 1 || s.allValues || s.overwriteFile || s.recursive) throw SyntaxError{};
  NamedKey key = ParseKey(s.words[0]);
  // An empty path means a bare root, which can be neither created nor given values here.
  if (key.path.empty()) throw SyntaxError{};
  RequireWrite(registry, key.root);
  // Without /v or /ve the command creates just the key, so a type or data would have nothing to
  // apply to.
  if (!s.valueName) {
    if (s.type || s.data) throw SyntaxError{};
    registry.CreateKey(key.root, key.path);
    out << kDone << "\n";
    return 0;
  }
  // Missing parts have defaults: no type means REG_SZ, and no data means empty text or, for
  // REG_DWORD, 0.
  std::string type = s.type.value_or("REG_SZ");
  RegistryValue value;
  if (EqualsIgnoreCase(type, "REG_SZ")) {
    value = RegistryValue::String(s.data.value_or(""));
  } else if (EqualsIgnoreCase(type, "REG_DWORD")) {
    auto number = ParseDword(s.data.value_or("0"));
    // The data is checked before the overwrite question, so nobody is asked about a value that
    // could not be written.
    if (!number) throw SyntaxError{};
    value = RegistryValue::Dword(*number);
  } else {
    throw SyntaxError{};
  }
  if (!s.force && registry.ReadValue(key.root, key.path, *s.valueName)) {
    std::string shown = s.valueName->empty() ? "(Default)" : *s.valueName;
    if (!Confirm(in, out, "Value " + shown + " exists, overwrite")) {
      out << kCancelled << "\n";
      return 1;
    }
  }
  registry.WriteValue(key.root, key.path, *s.valueName, value);
  out << kDone << "\n";
  return 0;
}

int Delete(const Switches& s, platform::Registry& registry, std::istream& in, std::ostream& out,
           std::ostream& err) {
  // The value switches choose what goes: one value, all values of the key, or, with neither, the
  // key itself. Naming one value and all of them at once is contradictory and refused.
  if (s.words.size() != 1 || s.type || s.data || s.overwriteFile || s.recursive ||
      (s.valueName && s.allValues)) {
    throw SyntaxError{};
  }
  NamedKey key = ParseKey(s.words[0]);
  if (key.path.empty()) throw SyntaxError{};  // a root key is never deleted
  // Existence is tested before write access, so a missing key is reported as not found even in a
  // hive this user may not change.
  if (!registry.KeyExists(key.root, key.path)) {
    err << kNotFound << "\n";
    return 1;
  }
  RequireWrite(registry, key.root);
  if (s.valueName) {
    if (!registry.ReadValue(key.root, key.path, *s.valueName)) {
      err << kNotFound << "\n";
      return 1;
    }
    std::string shown = s.valueName->empty() ? "(Default)" : *s.valueName;
    if (!s.force && !Confirm(in, out, "Delete the registry value " + shown)) {
      out << kCancelled << "\n";
      return 1;
    }
    registry.DeleteValue(key.root, key.path, *s.valueName);
  } else if (s.allValues) {
    if (!s.force && !Confirm(in, out, "Delete all values under the registry key " + key.fullName)) {
      out << kCancelled << "\n";
      return 1;
    }
    // Only the key's own values go; the key and its subkeys stay.
    for (const auto& name : registry.ValueNames(key.root, key.path)) {
      registry.DeleteValue(key.root, key.path, name);
    }
  } else {
    if (!s.force && !Confirm(in, out, "Permanently delete the registry key " + key.fullName)) {
      out << kCancelled << "\n";
      return 1;
    }
    // This takes the subkeys along with the key.
    registry.DeleteKeyTree(key.root, key.path);
  }
  out << kDone << "\n";
  return 0;
}

// Copies the key at PATH with its subtree out of the registry.
void CopyTree(platform::Registry& registry, RootKey root, const std::string& path,
              platform::RegistryKeyNode& node) {
  for (const auto& name : registry.ValueNames(root, path)) {
    if (auto value = registry.ReadValue(root, path, name)) {
      // The map is keyed by the case-folded name, while the entry keeps the name as the registry
      // gave it, so the exported text shows the original case.
      node.values[platform::FoldCase(name)] = {name, *value};
    }
  }
  for (const auto& sub : registry.SubkeyNames(root, path)) {
    auto child = std::make_unique<platform::RegistryKeyNode>();
    child->name = sub;
    CopyTree(registry, root, path.empty() ? sub : path + "\\" + sub, *child);
    node.subkeys[platform::FoldCase(sub)] = std::move(child);
  }
}

int Export(const Switches& s, platform::Registry& registry, std::istream& in, std::ostream& out,
           std::ostream& err) {
  if (s.words.size() != 2 || s.valueName || s.allValues || s.type || s.data || s.recursive) {
    throw SyntaxError{};
  }
  NamedKey key = ParseKey(s.words[0]);
  const std::string& file = s.words[1];
  if (!registry.KeyExists(key.root, key.path)) {
    err << kNotFound << "\n";
    return 1;
  }
  platform::RegistryKeyNode node;
  CopyTree(registry, key.root, key.path, node);
  std::string text = platform::RegFileBytes(platform::WriteRegText(node, key.fullName));
  if (!s.overwriteFile && platform::ReadFileStart(file, 0).has_value() &&
      !Confirm(in, out, "File " + file + " already exists. Overwrite")) {
    out << kCancelled << "\n";
    return 1;
  }
  std::error_code error;
  if (!platform::WriteWholeFile(file, text, error)) {
    err << "ERROR: Error opening the file. There may be a disk or file system error.\n";
    return 1;
  }
  out << kDone << "\n";
  return 0;
}

int Import(const Switches& s, platform::Registry& registry, std::ostream& out, std::ostream& err) {
  if (s.words.size() != 1 || s.valueName || s.allValues || s.type || s.data || s.recursive ||
      s.force || s.overwriteFile) {
    throw SyntaxError{};
  }
  const std::optional<std::string> text = platform::ReadWholeFile(s.words[0]);
  if (!text) {
    err << "ERROR: Error opening the file. There may be a disk or file system error.\n";
    return 1;
  }
  std::vector<platform::RegEntry> entries;
  try {
    entries = platform::ParseRegText(*text);
  } catch (const RegistryError& e) {
    err << "ERROR: " << s.words[0] << " is not a registry file: " << e.what() << "\n";
    return 1;
  }
  // Every key must name a known root before anything is changed.
  std::vector<platform::RootedKey> keys;
  for (const auto& entry : entries) {
    auto key = platform::ParseRootedKey(entry.key);
    if (!key || (key->key.empty() && entry.kind == platform::RegEntry::Kind::DeleteKey)) {
      err << "ERROR: line " << entry.line << ": cannot import the key " << entry.key << "\n";
      return 1;
    }
    if (entry.kind == platform::RegEntry::Kind::Key ||
        entry.kind == platform::RegEntry::Kind::Value) {
      try {
        platform::CheckKeyLimits(platform::Locate(key->root, key->key).path);
      } catch (const RegistryError& e) {
        err << "ERROR: line " << entry.line << ": " << e.what() << "\n";
        return 1;
      }
    }
    keys.push_back(*key);
  }
  for (const auto& key : keys) RequireWrite(registry, key.root);
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const auto& key = keys[i];
    switch (entry.kind) {
      case platform::RegEntry::Kind::Key:
        registry.CreateKey(key.root, key.key);
        break;
      case platform::RegEntry::Kind::DeleteKey:
        registry.DeleteKeyTree(key.root, key.key);
        break;
      case platform::RegEntry::Kind::Value:
        registry.WriteValue(key.root, key.key, entry.name, entry.value);
        break;
      case platform::RegEntry::Kind::DeleteValue:
        registry.DeleteValue(key.root, key.key, entry.name);
        break;
    }
  }
  out << kDone << "\n";
  return 0;
}

// Changes ASCII letters only, whatever the locale: 'q' is 113 and becomes 81, 'Q'. Other bytes
// pass through.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

}  // namespace

int RunReg(const std::vector<std::string>& args, platform::Registry& registry, std::istream& in,
           std::ostream& out, std::ostream& err) {
  std::string command = args.empty() ? "" : Upper(args[0]);
  // Help is looked for before any parsing, so it wins wherever it stands, even beside a wrong
  // command or after a switch that takes a value. The text is the same for every command.
  for (const auto& a : args) {
    if (a == "/?" || a == "-?") {
      out << kUsage;
      return 0;
    }
  }
  try {
    Switches s = ParseSwitches(args);
    if (command == "QUERY") return Query(s, registry, out, err);
    if (command == "ADD") return Add(s, registry, in, out);
    if (command == "DELETE") return Delete(s, registry, in, out, err);
    if (command == "EXPORT") return Export(s, registry, in, out, err);
    if (command == "IMPORT") return Import(s, registry, out, err);
    throw SyntaxError{};
  } catch (const SyntaxError&) {
    err << "ERROR: Invalid syntax.\n";
    // The hint is given only where the name is a known command or absent: "REG QUERY /?" for a bad
    // query, "REG /?" for an empty command line. An unknown command gets just the error.
    if (command.empty() || command == "QUERY" || command == "ADD" || command == "DELETE" ||
        command == "EXPORT" || command == "IMPORT") {
      err << "Type \"REG " << (command.empty() ? "" : command + " ") << "/?\" for usage.\n";
    }
    return 1;
  } catch (const AccessDenied&) {
    err << "ERROR: Access is denied.\n";
    return 1;
  } catch (const RegistryError& e) {
    err << "ERROR: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kestrova::tools
