// The "Windows Registry Editor Version 5.00" text: what is written, what is
// read back, and the texts that are refused.
#include <gtest/gtest.h>

#include "platform/regedit_format.h"

namespace kestrova::platform {
namespace {

// The values and keys are added out of order on purpose: "Wersja" is written first and comes out
// last, and "Abc" is created after "Norvik" but is listed before it.
TEST(RegeditFormatTest, WritesKeysInOrderWithEscapedStringsAndDwords) {
  RegistryTree tree;
  tree.WriteValue({"SOFTWARE", "Norvik", "Kestrova"}, "Wersja", RegistryValue::String("82"));
  tree.WriteValue({"SOFTWARE", "Norvik", "Kestrova"}, "Katalog",
                  RegistryValue::String("C:\\Program Files\\Norvik\\Kestrova\\"));
  tree.WriteValue({"SOFTWARE", "Norvik", "Kestrova"}, "", RegistryValue::String("say \"hi\""));
  tree.WriteValue({"SOFTWARE", "Norvik", "Kestrova"}, "Licznik", RegistryValue::Dword(42));
  tree.Create({"SOFTWARE", "Abc"});

  // Each key on the way down gets a section of its own, even without values. The default value is
  // written as @, 42 becomes eight hex digits (0000002a), and backslashes and quotes inside
  // strings are escaped with a backslash.
  EXPECT_EQ(WriteHiveText(tree, "HKEY_LOCAL_MACHINE"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Abc]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\r\n"
            "@=\"say \\\"hi\\\"\"\r\n"
            "\"Katalog\"=\"C:\\\\Program Files\\\\Norvik\\\\Kestrova\\\\\"\r\n"
            "\"Licznik\"=dword:0000002a\r\n"
            "\"Wersja\"=\"82\"\r\n\r\n");
}

TEST(RegeditFormatTest, WrittenTextReadsBackTheSameTree) {
  RegistryTree tree;
  // The key name itself holds quotes and brackets. A reader that ended the key line at the first ]
  // would cut the name short.
  const KeyPath key{"Software", "Zażółć \"gęślą\" [jaźń]"};
  // Each entry strains a different part of the format: the default name, escapes in names and
  // data, line breaks, a character that needs two UTF-16 units, trailing NULs and both ends of the
  // DWORD range.
  const std::vector<std::pair<std::string, RegistryValue>> values = {
      {"", RegistryValue::String("")},
      {"plain", RegistryValue::String("Żółta łódź")},
      {"quote\"and\\slash", RegistryValue::String("a\\\"b\\")},
      {"lines", RegistryValue::String("first\r\nsecond\ttab " + std::string(60, 'x'))},
      {"emoji", RegistryValue::String("\xF0\x9F\x98\x80")},
      // NUL characters at the end are the text's own, not its terminator.
      {"nul_end", RegistryValue::String(std::string("ab\0\0", 4))},
      {"only_nul", RegistryValue::String(std::string(1, '\0'))},
      {"zero", RegistryValue::Dword(0)},
      {"max", RegistryValue::Dword(0xFFFFFFFFu)},
  };
  for (const auto& [name, value] : values) tree.WriteValue(key, name, value);

  std::string text = WriteHiveText(tree, "HKEY_CURRENT_USER");
  RegistryTree back = ParseHiveText(text, "HKEY_CURRENT_USER");
  for (const auto& [name, value] : values) {
    EXPECT_EQ(back.ReadValue(key, name), value) << "value " << name;
  }
  // Writing the tree again also catches what the value checks cannot see, such as an extra key or
  // a changed order.
  EXPECT_EQ(WriteHiveText(back, "HKEY_CURRENT_USER"), text);
  // A string with line breaks is kept as hex(1) and continues over lines.
  EXPECT_NE(text.find("\"lines\"=hex(1):66,00,69,00"), std::string::npos);
  // The 60 x characters alone are 120 bytes, or 360 characters as hex pairs with commas, so the
  // data has to wrap: a backslash ends the line and the next begins with two spaces.
  EXPECT_NE(text.find("\\\r\n  "), std::string::npos);
}

TEST(RegeditFormatTest, ReadsWhatRegeditWritesAndImportsMayDelete) {
  std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
      "\n"
      "; a comment\n"
      "[HKEY_CURRENT_USER\\Software\\A]\n"
      "\"Name\" = \"Value\"  \n"
      "@=dword:2A\n"
      "\"Hex\"=hex(1):41,00,\\\n"
      "   42,00,00,00\n"
      "\"Gone\"=-\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\n";
  auto entries = ParseRegText(text);
  // The key line, four value lines and the key deletion make six entries. The comment yields none,
  // and the wrapped hex line counts with the line it continues.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].kind, RegEntry::Kind::Key);
  EXPECT_EQ(entries[0].key, "HKEY_CURRENT_USER\\Software\\A");
  EXPECT_EQ(entries[1].name, "Name");
  EXPECT_EQ(entries[1].value, RegistryValue::String("Value"));
  EXPECT_EQ(entries[2].name, "");
  // Fewer than eight digits and capital hex letters are accepted: 2A is 42.
  EXPECT_EQ(entries[2].value, RegistryValue::Dword(42));
  // 41,00 is A, 42,00 is B, and the final 00,00 is the terminator, which is not part of the value.
  EXPECT_EQ(entries[3].value, RegistryValue::String("AB"));
  EXPECT_EQ(entries[4].kind, RegEntry::Kind::DeleteValue);
  EXPECT_EQ(entries[4].name, "Gone");
  EXPECT_EQ(entries[5].kind, RegEntry::Kind::DeleteKey);
  EXPECT_EQ(entries[5].key, "HKEY_CURRENT_USER\\Software\\Old");
}

// A version 5 file is UTF-16LE after the byte-order mark FF FE, as regedit
// writes it: a Polish value and a value name with "ł" reach regedit whole.
// Files in UTF-8 (with or without its mark) are read as well.
TEST(RegeditFormatTest, AFileIsUtf16AfterItsMarkAndUtf8FilesStillRead) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kestrova]\r\n"
      "\"Ścieżka ł\"=\"zażółć gęślą\"\r\n\r\n";
  const std::string bytes = RegFileBytes(text);
  // The length is passed explicitly because the literal holds NUL bytes, at which a plain C string
  // would end.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFEW\0i\0", 6));
  // "ł" is U+0142, "ż" U+017C: one code unit each, low byte first.
  EXPECT_NE(bytes.find(std::string("\"\0\x5A\x01", 4)), std::string::npos);     // "Ś
  EXPECT_NE(bytes.find(std::string(" \0\x42\x01\"\0", 6)), std::string::npos);  // ł"
  EXPECT_NE(bytes.find(std::string("a\0\x7C\x01", 4)), std::string::npos);      // aż
  // Two bytes for the mark, then two for each character. Three of the ten letters are in the name
  // (Ś, ż, ł) and seven in the data (ż, ó, ł, ć, ę, ś, ą).
  EXPECT_EQ(bytes.size(), 2 + 2 * (text.size() - 10));  // ten letters take two UTF-8 bytes
  EXPECT_EQ(RegFileText(bytes), text);
  // Text without the UTF-16 mark passes through unchanged.
  EXPECT_EQ(RegFileText(text), text);

  // ParseRegText takes the bytes of a file directly, so callers need not convert them with
  // RegFileText first.
  for (const std::string& file : {bytes, text, "\xEF\xBB\xBF" + text}) {
    const std::vector<RegEntry> entries = ParseRegText(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Ścieżka ł");
    EXPECT_EQ(entries[1].value, RegistryValue::String("zażółć gęślą"));
  }
}

TEST(RegeditFormatTest, RefusesTextsNotInTheFormat) {
  const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n";
  const struct {
    std::string text;
    std::string lineMark;
  } cases[] = {
      {"", "line 1"},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n", "line 1"},
      {head + "\"v\"=\"x\"\r\n", "line 3"},                                   // no key yet
      {head + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex(2):41,00\r\n", "line 4"},  // other kind
      {head + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=dword:1234567890\r\n", "line 4"},
      {head + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=dword:xyz\r\n", "line 4"},
      {head + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"open\r\n", "line 4"},
      {head + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"x\" trailing\r\n", "line 4"},
      {head + "[HKEY_CURRENT_USER\\A\r\n", "line 3"},
      {head + "[HKEY_CURRENT_USER\\A]\r\ngarbage\r\n", "line 4"},
      {head + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex(1):4g,00\r\n", "line 4"},
  };
  for (const auto& c : cases) {
    try {
      ParseRegText(c.text);
      // This failure does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find(c.lineMark), std::string::npos)
          << e.what() << " for " << c.text;
    }
  }
}

TEST(RegeditFormatTest, HiveTextMustStayBelowItsRoot) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n";
  EXPECT_THROW(ParseHiveText(text, "HKEY_LOCAL_MACHINE"), RegistryError);
  // The key merely begins with the root's name. A plain prefix comparison would let
  // HKEY_CURRENT_USERX through.
  EXPECT_THROW(ParseHiveText("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USERX]\r\n",
                             "HKEY_CURRENT_USER"),
               RegistryError);
  // The same text that was refused above is accepted below its own root, so the root was the
  // reason for the refusal.
  EXPECT_NO_THROW(ParseHiveText(text, "HKEY_CURRENT_USER"));
}

TEST(RegeditFormatTest, NamesWithLineBreaksCannotBeWritten) {
  RegistryTree values;
  // The format works by lines. Data with line breaks can be kept as hex(1), but a name has no such
  // form, so the writer throws.
  values.WriteValue({"A"}, "two\nlines", RegistryValue::String("x"));
  EXPECT_THROW(WriteHiveText(values, "HKEY_CURRENT_USER"), RegistryError);
  RegistryTree keys;
  // A lone carriage return counts as a line break too, and key names are held to the same rule as
  // value names.
  keys.Create({"A", "two\rlines"});
  EXPECT_THROW(WriteHiveText(keys, "HKEY_CURRENT_USER"), RegistryError);
}

// A key line of LEVELS levels, each named NAME, below HKEY_CURRENT_USER.
std::string DeepKeyHive(size_t levels, const std::string& name) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER";
  for (size_t i = 0; i < levels; ++i) text += "\\" + name;
  return text + "]\r\n\"v\"=\"1\"\r\n";
}

TEST(RegeditFormatTest, HiveKeysBeyondWindowsLimitsAreRefusedWithTheirLine) {
  const std::string longest(kMaxKeyNameLength, 'a');
  // Names are counted in characters: 255 Polish letters are 510 bytes.
  std::string polish;
  // These two bytes are one letter in UTF-8, so a limit counted in bytes would refuse this name at
  // half its allowed length.
  for (size_t i = 0; i < kMaxKeyNameLength; ++i) polish += "\xC4\x85";
  // Exactly at each limit a key is still accepted; the cases below go past it.
  EXPECT_NO_THROW(ParseHiveText(DeepKeyHive(kMaxKeyDepth, "k"), "HKEY_CURRENT_USER"));
  EXPECT_NO_THROW(ParseHiveText(DeepKeyHive(1, longest), "HKEY_CURRENT_USER"));
  EXPECT_NO_THROW(ParseHiveText(DeepKeyHive(1, polish), "HKEY_CURRENT_USER"));

  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {DeepKeyHive(kMaxKeyDepth + 1, "k"), "512 levels"},
      {DeepKeyHive(200000, "k"), "512 levels"},
      {DeepKeyHive(2, longest + "b"), "255 characters"},
      {DeepKeyHive(1, polish + "\xC4\x85"), "255 characters"},
  };
  for (const auto& c : cases) {
    try {
      ParseHiveText(c.text, "HKEY_CURRENT_USER");
      // The text is cut because the deepest case is about 400,000 characters long.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
    } catch (const RegistryError& e) {
      // DeepKeyHive puts its key on the third line.
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(RegeditFormatTest, ATreeOfAnyDepthIsFreedWithoutExhaustingTheStack) {
  // The depth limit belongs to reading hive text; a tree built directly takes any depth. Freeing
  // 200,000 nested levels by recursion would need a chain of stack frames for each level.
  KeyPath deep(200000, "k");
  {
    RegistryTree tree;
    tree.Create(deep);
    ASSERT_NE(tree.Find(deep), nullptr);
    // Each way of freeing gets its turn: Clear here, then DeleteKeyTree on the lower half, and the
    // destructor for the levels left at the end of the block.
    tree.Clear();
    tree.Create(deep);
    KeyPath half(deep.begin(), deep.begin() + 100000);
    EXPECT_TRUE(tree.DeleteKeyTree(half));
  }
  RegistryTree kept;
  kept.Create(deep);
  RegistryTree moved = std::move(kept);
  // Assigning over the moved tree makes move assignment free the deep levels it held.
  moved = RegistryTree();
  EXPECT_EQ(moved.Find({"k"}), nullptr);
}

// Short and long root names are read in any letter case. A root on its own gives an empty key, and
// the rest of the path keeps its spelling.
TEST(RegeditFormatTest, RootedKeyNames) {
  const struct {
    const char* full;
    RootKey root;
    const char* key;
  } cases[] = {
      {"HKLM\\SOFTWARE\\Norvik", RootKey::LocalMachine, "SOFTWARE\\Norvik"},
      {"hkey_local_machine\\SOFTWARE", RootKey::LocalMachine, "SOFTWARE"},
      {"HKCU", RootKey::CurrentUser, ""},
      {"HKEY_CURRENT_USER\\Software", RootKey::CurrentUser, "Software"},
      {"hkcr\\.kvi", RootKey::ClassesRoot, ".kvi"},
      {"HKEY_CLASSES_ROOT\\Kestrova_Portfel", RootKey::ClassesRoot, "Kestrova_Portfel"},
  };
  for (const auto& c : cases) {
    auto parsed = ParseRootedKey(c.full);
    ASSERT_TRUE(parsed) << c.full;
    EXPECT_EQ(parsed->root, c.root) << c.full;
    EXPECT_EQ(parsed->key, c.key) << c.full;
  }
  EXPECT_FALSE(ParseRootedKey("HKU\\.DEFAULT"));
  // The root name has to end at a backslash or at the end of the text, so HKLMX is not taken for
  // HKLM.
  EXPECT_FALSE(ParseRootedKey("HKLMX\\SOFTWARE"));
  EXPECT_FALSE(ParseRootedKey(""));
}

}  // namespace
}  // namespace kestrova::platform
