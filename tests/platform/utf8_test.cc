// The shared UTF-8 encoder and decoder.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova::platform {
namespace {

TEST(Utf8Test, EncodesAndDecodesEveryLength) {
  struct Case {
    char32_t cp;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {U'ą', "ą"},
      {0x7FF, "\xDF\xBF"},
      {U'€', "€"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    std::string out = "x";
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes);
    size_t i = 1;
    EXPECT_EQ(DecodeUtf8(out, i), c.cp);
    EXPECT_EQ(i, out.size());
  }
}

TEST(Utf8Test, AMalformedSequenceIsRejectedOneByteAtATime) {
  const char* cases[] = {
      "\x80",  // stray continuation byte
      "\xC4",  // cut off at the end
      "\xC4"
      "A",                 // cut off by an ASCII letter
      "\xC0\x80",          // over-long NUL
      "\xE0\x80\xAF",      // over-long slash
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // no such lead byte
  };
  for (const char* text : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(text, i), kBadUtf8);
    EXPECT_EQ(i, 1u);
  }
}

}  // namespace
}  // namespace kestrova::platform
