/*
 * Checks the conversions between UTF-8 and Windows-1250, first against a written-out table and
 * then against each other. The shortcuts ThroughCp1250 and Cp1250ReadsAs are held to the result of
 * the plain two-step conversions, so their tests lean on the table test. Case-blind comparison and
 * the MD5 digest are checked at the end.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/case_fold.h"
#include "platform/md5.h"
#include "platform/utf8.h"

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
  // One question mark stands for one character, not one byte: the arrow takes three bytes in
  // UTF-8, and the two Japanese characters take six.
  EXPECT_EQ(Utf8ToCp1250("a→b"), "a?b");
  EXPECT_EQ(Utf8ToCp1250("日本"), "??");
  EXPECT_EQ(Utf8ToCp1250("x\xC3"), "x?");  // cut-off sequence
  EXPECT_FALSE(FitsCp1250("ą€→"));
  EXPECT_TRUE(FitsCp1250("ą€"));
}

// The code page as published: the character of every byte from 0x80 up;
// the five bytes it leaves undefined map to the control character of the
// same value.
constexpr char32_t kWindows1250HighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

TEST(TextEncodingTest, EveryHighByteMapsToItsCharacterBothWays) {
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string single(1, static_cast<char>(byte));
    std::string utf8;
    // The table starts at 0x80, so byte 0xB3 uses index 0x33 and gives 0x0142, the letter ł.
    AppendUtf8(utf8, kWindows1250HighHalf[byte - 0x80]);
    EXPECT_EQ(Cp1250ToUtf8(single), utf8) << "byte " << Hex(byte) << " reads wrongly";
    EXPECT_EQ(Utf8ToCp1250(utf8), single) << "byte " << Hex(byte) << " is written wrongly";
  }
  // Checks ASCII in the reading direction; the round trip in the next test covers writing. NUL is
  // left out.
  for (unsigned byte = 0x01; byte < 0x80; ++byte) {
    const std::string single(1, static_cast<char>(byte));
    EXPECT_EQ(Cp1250ToUtf8(single), single) << "ASCII byte " << Hex(byte);
  }
}

TEST(TextEncodingTest, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // Holds for the undefined bytes too, such as 0x81, because they read as control characters that
  // are written back as the same byte.
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
}

TEST(TextEncodingTest, ATripThroughTheCodePageInOnePassEqualsBothConversions) {
  std::vector<std::string> texts = {
      "",      "plain ASCII;1,25",   "Złoto i Surowce", "a→b€",        "日本ą",
      "x\xC3", "\xC0\xAF over-long", "\x80 stray",      "\xED\xA0\x80"};
  // Reaches past 0x2122, the highest character in the table, so it covers the whole code page and
  // many characters that turn into question marks.
  for (char32_t cp = 1; cp < 0x3000; ++cp) {
    std::string one;
    AppendUtf8(one, cp);
    texts.push_back(one);
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(ThroughCp1250(text), Cp1250ToUtf8(Utf8ToCp1250(text))) << text;
  }
}

TEST(TextEncodingTest, StoredBytesAreComparedAsTheTextTheyReadAs) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string polish = Utf8ToCp1250("Złoto i Surowce");
  // The last two entries trap a plain byte comparison. Stored 0xB3 reads as ł and so equals the
  // text C5 82, while stored C5 82 reads as two other characters and must not equal the same bytes
  // taken as text.
  const std::string texts[] = {
      "",         "Z",   "Złoto i Surowce", "Zloto i Surowce", "Złoto i Surowc", Cp1250ToUtf8(all),
      "\xC5\x82", polish};
  for (const std::string& stored : {std::string(), polish, all, std::string("\xB3"),
                                    std::string("\xC5\x82"), std::string("Z")}) {
    for (const std::string& text : texts) {
      EXPECT_EQ(Cp1250ReadsAs(stored, text), Cp1250ToUtf8(stored) == text)
          << Cp1250ToUtf8(stored) << " / " << text;
    }
  }
  // The loop asks just for agreement between two answers; this line demands a true one across all
  // 255 bytes.
  EXPECT_TRUE(Cp1250ReadsAs(all, Cp1250ToUtf8(all)));
}

TEST(CaseFoldTest, FoldsAsciiAndPolishLetters) {
  EXPECT_TRUE(EqualsIgnoreCase("Kestro.exe", "kestro.EXE"));
  EXPECT_TRUE(EqualsIgnoreCase("ŻÓŁTY", "żółty"));
  EXPECT_FALSE(EqualsIgnoreCase("Kestro.exe", "Kestro.ex"));
}

TEST(Md5Test, DigestIsUpperCaseHex) {
  // These are the well-known MD5 values of the empty string and of abc; the exact comparison also
  // rejects lower case digits.
  EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
}  // namespace kestrova::platform
