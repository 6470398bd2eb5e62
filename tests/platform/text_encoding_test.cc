#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include "platform/case_fold.h"
#include "platform/md5.h"

namespace kestrova::platform {
namespace {

TEST(TextEncodingTest, PolishLettersRoundTripThroughCp1250) {
  const std::string polish = "Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ";
  std::string bytes = Utf8ToCp1250(polish);
  EXPECT_EQ(bytes.size(), 27u);  // one byte per character
  EXPECT_EQ(static_cast<unsigned char>(Utf8ToCp1250("ą")[0]), 0xB9);
  EXPECT_EQ(static_cast<unsigned char>(Utf8ToCp1250("Ł")[0]), 0xA3);
  EXPECT_EQ(static_cast<unsigned char>(Utf8ToCp1250("€")[0]), 0x80);
  EXPECT_EQ(Cp1250ToUtf8(bytes), polish);
}

TEST(TextEncodingTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1250("a→b"), "a?b");
  EXPECT_EQ(Utf8ToCp1250("日本"), "??");
  EXPECT_EQ(Utf8ToCp1250("x\xC3"), "x?");  // cut-off sequence
  EXPECT_FALSE(FitsCp1250("ą€→"));
  EXPECT_TRUE(FitsCp1250("ą€"));
}

TEST(TextEncodingTest, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
}

TEST(CaseFoldTest, FoldsAsciiAndPolishLetters) {
  EXPECT_TRUE(EqualsIgnoreCase("Kestro.exe", "kestro.EXE"));
  EXPECT_TRUE(EqualsIgnoreCase("ŻÓŁTY", "żółty"));
  EXPECT_FALSE(EqualsIgnoreCase("Kestro.exe", "Kestro.ex"));
}

TEST(Md5Test, DigestIsUpperCaseHex) {
  EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
}  // namespace kestrova::platform
