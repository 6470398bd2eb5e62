// The "Windows Registry Editor Version 5.00" text that regedit exports and
// imports: the hive files are kept in it, and `reg export` / `reg import`
// exchange it. The text is handled in UTF-8; its file is UTF-16LE after a
// byte-order mark, as regedit writes a version 5 file (RegFileBytes), and a
// file in UTF-8 (as this machine wrote them before) is read as well.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Norvik\Kestrova]
//   @="default value"
//   "Wersja"="82"
//   "Licznik"=dword:0000002a
//
// Strings escape "\" and the double quote with a backslash; a string that
// holds a line break or another control character is written as hex(1)
// (UTF-16LE bytes, as regedit does for strings it cannot quote). An import
// may also delete: [-KEY] removes a key with its subtree, "name"=- a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_tree.h"

namespace kestrova::platform {

inline constexpr std::string_view kRegeditHeader = "Windows Registry Editor Version 5.00";

/// The long name of a root key: "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
/// "HKEY_CLASSES_ROOT".
std::string_view RootKeyName(RootKey root);

/// A full key name split into its root and the path below it. Accepts the
/// long root names and HKLM, HKCU, HKCR, in any letter case; nullopt for
/// another root.
struct RootedKey {
  RootKey root;
  std::string key;
};
std::optional<RootedKey> ParseRootedKey(std::string_view fullName);

/// One line of meaning in a .reg text, in file order.
struct RegEntry {
  enum class Kind { Key, DeleteKey, Value, DeleteValue };
  Kind kind = Kind::Key;
  std::string key;   // the full key name as written, root included
  std::string name;  // value name; "" for the default value (@)
  RegistryValue value;
  int line = 0;
};

/// The bytes of the .reg file holding TEXT (UTF-8): the byte-order mark FF FE
/// and the text in UTF-16LE.
std::string RegFileBytes(std::string_view text);

/// The text (UTF-8) of a .reg file's BYTES: UTF-16LE after its byte-order
/// mark, otherwise UTF-8 (a leading UTF-8 byte-order mark is kept).
std::string RegFileText(std::string_view bytes);

/// Parses a .reg text, or the bytes of a .reg file in either of its
/// encodings (RegFileText). Raises RegistryError naming the line when the text
/// is not in this format (wrong header, a value outside a key, a value kind
/// other than a string or a DWORD, broken quoting).
std::vector<RegEntry> ParseRegText(std::string_view text);

/// Writes the key NODE named FULL_NAME and its whole subtree as a .reg text,
/// keys in the tree's (sorted) order. When WITH_SELF is false, NODE's own
/// header is left out unless it holds values (a hive's root key). Raises
/// RegistryError for a name that the format cannot hold (a line break in a
/// key or value name).
std::string WriteRegText(const RegistryKeyNode& node, const std::string& fullName,
                         bool withSelf = true);

/// The tree of a hive file of ROOT_NAME ("HKEY_LOCAL_MACHINE"). Raises
/// RegistryError when the text cannot be parsed or names a key of another
/// root.
RegistryTree ParseHiveText(std::string_view text, std::string_view rootName);

/// The hive file text of TREE.
std::string WriteHiveText(const RegistryTree& tree, std::string_view rootName);

}  // namespace kestrova::platform
