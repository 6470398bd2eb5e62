/*
 * Checks that EscapeHtml replaces the two angle brackets, the double quote and the ampersand in
 * one pass, so text that already looks like a reference is escaped again, while apostrophes and
 * control characters stay.
 */
#include "base/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova::base {
namespace {

TEST(EscapeHtmlTest, WritesTheFourMarkupCharactersAsReferencesAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string html;
  };
  const Case cases[] = {
      {"", ""},
      {"Umowa Licencyjna", "Umowa Licencyjna"},
      {"a < b > c", "a &lt; b &gt; c"},
      {"\"Kestrova\" & co", "&quot;Kestrova&quot; &amp; co"},
      {"&amp;", "&amp;amp;"},
      {"zażółć\r\t'x'", "zażółć\r\t'x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.html) << c.text;
}

}  // namespace
}  // namespace kestrova::base
