// The reply conventions of the data server on the client side: the digest
// check, the row splitters, the kept text before "<END>", and the form and
// proxy texts the requests are built from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dataserver_process.h"
#include "logs/download_log.h"
#include "logs/worker_log.h"
#include "net/connection_settings.h"
#include "net/multipart_form.h"
#include "net/reply_digest.h"
#include "net/reply_rows.h"
#include "net/request_settings.h"
#include "net/system_proxy.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/md5.h"
#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

// Checks on literal texts how replies are verified and split into rows, and how form bodies and
// proxy settings are built. A reply is an MD5 digest in hex, then LF CR, then the body; this
// helper builds one and takes the digested text separately, so that a case can pair a body with a
// digest that does not fit. The digest check and the splitting are independent steps: the
// splitters accept a wrong digest and see its line as a row. Most tests run a table of cases, each
// labelled by its text or input in the failure message.
std::string Framed(const std::string& body, const std::string& digested) {
  return platform::Md5HexUpper(digested) + "\n\r" + body;
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(SprawdzMD5Test, AcceptsAndRejectsAsTheFramingSays) {
  // These rows are 17 characters long. The check first digests all 17, then tries again with the
  // first 15, without the final LF CR. A digest over the first 14 fits neither try and is refused.
  const std::string rows = "1;Akcje;\n\r2;NC;\n\r";
  struct Case {
    const char* what;
    std::string reply;
    bool expected;
  } cases[] = {
      {"digest of the whole rest", Framed(rows, rows), true},
      {"digest of an empty body", Framed("", ""), true},
      {"second try: rest less its final LF CR", Framed(rows, rows.substr(0, rows.size() - 2)),
       true},
      {"lower-case digits", Lower(platform::Md5HexUpper(rows)) + "\n\r" + rows, true},
      {"wrong digest", Framed(rows, "inne"), false},
      {"empty reply (no <END> kept nothing)", "", false},
      {"no carriage return at all", platform::Md5HexUpper(rows) + "\n", false},
      {"failure text", "ERR : Read timed out.", false},
      {"rest less three characters is no second try", Framed(rows, rows.substr(0, rows.size() - 3)),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(SprawdzMD5(c.reply, 1), c.expected) << c.what;
}

TEST(SprawdzMD5Test, DigestOverTheCallersEncoding) {
  const std::string rows = "Złoto;Łódź;\n\r";
  // The digest is taken over the bytes as they stand: "ó" is one byte in Windows-1250 and two in
  // UTF-8, so the same text gives different digests in the two encodings.
  std::string ansiReply = Framed(platform::Utf8ToCp1250(rows), platform::Utf8ToCp1250(rows));
  EXPECT_TRUE(SprawdzMD5(ansiReply, 5));
  // The same text checked in UTF-8 against a digest made over Windows-1250.
  EXPECT_FALSE(SprawdzMD5(platform::Md5HexUpper(platform::Utf8ToCp1250(rows)) + "\n\r" + rows, 5));
}

TEST(SprawdzMD5Test, DownloaderWritesItsDetailedLinesOnAMismatch) {
  // The process number in the name keeps test programs running at the same time out of each
  // other's directories.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kv_md5_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "drive_c");
  // The root must be replaced before the log is written, so that C:\log.txt lands in drive_c under
  // this directory.
  auto oldRoot = platform::Machine::UseRoot(dir);
  platform::QueuedMainThread mainThread;
  logs::DownloadLog writer("C:\\log.txt", mainThread);
  logs::WorkerLog log(&writer, /*detailedLog=*/true, false);
  // The body "A;" LF CR has 4 characters and the second try 2, which are the two lengths expected
  // in the log. The digest of "B" fits neither, so both tries leave their line.
  std::string reply = Framed("A;\n\r", "B");
  EXPECT_FALSE(SprawdzMD5(reply, 7, &log));
  platform::Machine::UseRoot(oldRoot);
  std::string text = testing::ReadHostFile(dir / "drive_c" / "log.txt");
  EXPECT_NE(text.find("CRC Length=4 Nr: 7"), std::string::npos) << text;
  EXPECT_NE(text.find("CRC ERROR !! Length=2 Nr: 7"), std::string::npos) << text;
  // Zdalna is the digest that came with the reply, Lokalna the one computed in the second try,
  // over "A;" alone.
  EXPECT_NE(text.find("MD5 Err : \rA;\rZdalna :" + platform::Md5HexUpper("B") +
                      "#\rLokalna :" + platform::Md5HexUpper("A;")),
            std::string::npos)
      << text;
  std::filesystem::remove_all(dir);
}

// Without an end mark nothing is kept, so a reply cut off before it becomes an empty text, which
// SprawdzMD5 refuses.
TEST(KeptReplyTest, EndsAtTheFirstEndMark) {
  EXPECT_EQ(KeptReply("abc<END>def<END>"), "abc");
  EXPECT_EQ(KeptReply("<END>"), "");
  EXPECT_EQ(KeptReply("no end mark"), "");
}

using Rows = ReplyRows;

// Only LF followed by CR ends a row, the reverse of the usual CR LF, and only a semicolon ends a
// field. In the long case, the stray CR and LF inside "AB", "CD" and "E" vanish to give "ABCDE",
// while "H" and "I" have no semicolon before the row end and are dropped. The result is true once
// a row holding at least one field has been ended, so an unfinished last row is kept but does not
// count.
TEST(ParseGroupListTest, SplitsByTheRowRule) {
  struct Case {
    const char* what;
    std::string text;
    Rows rows;
    bool result;
  } cases[] = {
      {"two rows, the second unfinished", "A;B;\n\rC;", {{"A", "B"}, {"C"}}, true},
      {"CR LF ends no row", "A;\r\nB;\r\n", {{"A", "B"}}, false},
      {"text after the last ; is dropped", "A;xyz\n\rB;", {{"A"}, {"B"}}, true},
      {"lone CR and LF dropped inside a field", "A\rB\nC;\n\r", {{"ABC"}}, true},
      {"a split field, then a whole one, then text dropped at the row's end",
       "\nAB\n\nCD\rE;FG;H\nI\n\rJ;",
       {{"ABCDE", "FG"}, {"J"}},
       true},
      {"empty text keeps one empty field", "", {{""}}, false},
      {"a row without fields does not count", "abc\n\r", {{""}}, false},
      {"row ended, nothing follows", "A;\n\r", {{"A"}}, true},
      {"empty fields", ";;\n\r", {{"", ""}}, true},
      {"LF LF CR still ends the row", "A;\n\n\rB;", {{"A"}, {"B"}}, true},
  };
  for (const auto& c : cases) {
    // Starts with a row in place, so that a call that only appended or left the vector alone would
    // fail the comparison.
    Rows rows{{"left over"}};
    EXPECT_EQ(ParseGroupList(c.text, rows), c.result) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

TEST(ParseGroupListTest, EachCallReplacesTheRows) {
  Rows rows;
  ParseGroupList("A;\n\rB;\n\rC;\n\r", rows);
  ASSERT_EQ(rows.size(), 3u);
  ParseGroupList("X;\n\r", rows);
  EXPECT_EQ(rows, (Rows{{"X"}}));
}

TEST(ParseIndexReplyTest, DigestLineIsAFieldlessFirstRowAndFieldsPassThroughAnsi) {
  // The digest is made over an empty text and does not fit the body, yet the parse succeeds:
  // checking it is left to SprawdzMD5. The instruments' rows therefore start at index 1.
  std::string reply = Framed("1;Złoty Fundusz ☺;\n\r2;B;\n\r", "");
  Rows rows;
  EXPECT_TRUE(ParseIndexReply(reply, rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{""}));  // the digest line
  // "☺" has no place in Windows-1250: it comes back as "?".
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "Złoty Fundusz ?"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "B"}));
}

TEST(ParseIndexReplyTest, CrLfRowsCompleteNothing) {
  Rows rows;
  // The only LF CR here follows the digest, and that row has no field, so it does not count. The
  // CR LF pairs end no row.
  EXPECT_FALSE(ParseIndexReply(Framed("1;A;\r\n2;B;\r\n", ""), rows));
}

// A reply cut at any of its row ends splits, part by part, into the rows
// of the whole: the rows of the part after the cut follow those before it.
TEST(ParseIndexReplyTest, APartAfterARowEndGoesOnAsTheWholeReply) {
  const std::string replies[] = {
      Framed("1;Złoty Fundusz ☺;\n\r2;B;\n\r", ""),
      "abc\n\r\n\r;;x\r;\n\r",   // an empty row, a field split by a carriage return
      "1;A;\n\r\rq\n\rtail",     // a row starting with a carriage return, an unfinished last row
      "1;A;\n\r2;B\n\r\n\n\r;",  // a row without a field, line feeds in a row end
      "1;A;\n\r",                // nothing after the only row end
  };
  for (const std::string& reply : replies) {
    Rows whole;
    const bool wholeEnded = ParseIndexReply(reply, whole);
    // Tries each starting position, the end of the text included, so that the search for a row end
    // also begins inside one.
    for (std::size_t from = 0; from <= reply.size(); ++from) {
      const std::size_t cut = RowEndNear(reply, from);
      // A row end takes two characters, so a cut behind one is at least 2 and 0 is free to mean
      // that none was found.
      if (cut == 0) continue;
      SCOPED_TRACE(::testing::Message()
                   << "cut " << cut << " of " << ::testing::PrintToString(reply));
      Rows rows, rest;
      const bool before = ParseIndexReply(std::string_view(reply).substr(0, cut), rows);
      // The part after the cut needs its own splitter. For "1;A;" LF CR the cut at 6 leaves an
      // empty part, which must add no row, whereas ParseGroupList turns an empty text into a row
      // with one empty field.
      const bool after = SplitReplyRowsAfterRowEnd(std::string_view(reply).substr(cut), rest, true);
      rows.insert(rows.end(), rest.begin(), rest.end());
      EXPECT_EQ(rows, whole);
      // The whole counts as ended if a row with a field was ended on either side of the cut.
      EXPECT_EQ(before || after, wholeEnded);
    }
  }
  EXPECT_EQ(RowEndNear("1;A;\r\n2;B;", 0), 0u);  // no row end at all
}

// The encoder works on bytes, so "ł" must already be Windows-1250 to come out as =B3. Spaces and
// tabs are encoded only at the end of a line, and CR LF stays a line break while a lone LF becomes
// =0A. Lines hold at most 76 characters including the soft break's "=", so 80 letters split into
// 75 and 5.
TEST(QuotedPrintableTest, EncodesAsRfc2045) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"c", "c"},
      {"a=b", "a=3Db"},
      {platform::Utf8ToCp1250("Złoto_i_Surowce"), "Z=B3oto_i_Surowce"},
      {"ends with space ", "ends with space=20"},
      {"ends with tab\t", "ends with tab=09"},
      {"space \r\nbreak", "space=20\r\nbreak"},
      {"tab\t\r\nbreak", "tab=09\r\nbreak"},
      {"inner\ttab and space", "inner\ttab and space"},
      {"line\r\nbreak", "line\r\nbreak"},
      {"lone\nfeed", "lone=0Afeed"},
      {std::string(80, 'x'), std::string(75, 'x') + "=\r\n" + std::string(5, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedPrintable(c.in), c.out) << c.in;
}

TEST(MultipartFormTest, TextPartsInOrderWithTheirEncoding) {
  MultipartForm form;
  // Values are added in UTF-8; the form itself converts them to Windows-1250 before encoding,
  // hence Z=B3oto in the body.
  form.Add("GRP", "Złoto").Add("c", "c");
  std::string b = form.Boundary();
  EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=" + b);
  const std::string part =
      "Content-Type: text/plain; charset=windows-1250\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  EXPECT_EQ(form.Body(), "--" + b + "\r\nContent-Disposition: form-data; name=\"GRP\"\r\n" + part +
                             "Z=B3oto\r\n--" + b +
                             "\r\nContent-Disposition: form-data; name=\"c\"\r\n" + part +
                             "c\r\n--" + b + "--\r\n");
}

// A raw quote would end the name early and a raw CR LF would begin a new header line. Both are
// percent-encoded, and the rest of the name stays as it is.
TEST(MultipartFormTest, FieldNameCannotBreakOutOfItsHeader) {
  MultipartForm form;
  form.Add("a\"; filename=\"x\r\nX-Injected: 1", "v");
  const std::string body = form.Body();
  EXPECT_EQ(body.find("\r\nX-Injected"), std::string::npos);
  EXPECT_NE(body.find("name=\"a%22; filename=%22x%0D%0AX-Injected: 1\"\r\n"), std::string::npos)
      << body;
}

TEST(MultipartFormTest, BoundaryNeverOccursInAPart) {
  MultipartForm plain;
  MultipartForm form;
  // The value holds the delimiter an empty form would use, so this form has to choose another
  // boundary.
  form.Add("x", "--" + plain.Boundary());
  EXPECT_NE(form.Boundary(), plain.Boundary());
  EXPECT_EQ(form.Body().find(form.Boundary() + "\r\n"), 2u);
  // Searching from 3 skips the opening delimiter. The next one found must also be the last, which
  // leaves just the closing delimiter of a form with one part.
  EXPECT_EQ(form.Body().find("--" + form.Boundary(), 3), form.Body().rfind("--" + form.Boundary()));
}

// A missing or unreadable port becomes 8080 as long as there is a host; an empty text gives port 0
// instead.
TEST(ProxyTextTest, PortsAndHosts) {
  struct Case {
    std::string text;
    SystemProxy proxy;
  } cases[] = {
      {"http://proxy.firma.pl:3128", {false, "proxy.firma.pl", 3128}},
      {"proxy.firma.pl", {false, "proxy.firma.pl", 8080}},
      {"http://10.0.0.1:8080", {false, "10.0.0.1", 8080}},
      {"proxy:abc", {false, "proxy", 8080}},
      {"", {false, "", 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitProxyText(c.text), c.proxy) << c.text;
}

// The text must be a number as a whole: "80a" is not read as 80. 70000 is above 65535 and would
// wrap to 4464 in 16 bits, so it also falls back to 8080.
TEST(ProxyTextTest, PortTextThatIsNoNumberGives8080) {
  EXPECT_EQ(PortFromText("3128"), 3128);
  EXPECT_EQ(PortFromText(""), 8080);
  EXPECT_EQ(PortFromText("80a"), 8080);
  EXPECT_EQ(PortFromText("70000"), 8080);
  EXPECT_EQ(PortFromText("-1"), 8080);
}

// UseProxy and a host are both required, and either one missing gives no proxy at all. A bad port
// does not switch the proxy off, since PortFromText has already replaced it with 8080.
TEST(ProxyTextTest, TheConnectionUsesAProxyOnlyWithUseProxyAndAHost) {
  EXPECT_FALSE(ConnectionSettings{}.ProxyInUse()) << "a new connection goes direct";
  struct Case {
    const char* what;
    bool useProxy;
    const char* host;
    const char* portText;
    std::optional<Proxy> proxy;
  };
  const std::vector<Case> cases = {
      {"an empty host means a direct connection", true, "", "3128", std::nullopt},
      {"a port that is not a number is 8080", true, "127.0.0.1", "x", Proxy{"127.0.0.1", 8080}},
      {"UseProxy is off", false, "127.0.0.1", "3128", std::nullopt},
      {"UseProxy with a host and a port", true, "127.0.0.1", "3128", Proxy{"127.0.0.1", 3128}},
  };
  for (const Case& c : cases) {
    ConnectionSettings connection;
    connection.useProxy = c.useProxy;
    connection.proxyHost = c.host;
    connection.proxyPort = PortFromText(c.portText);
    EXPECT_EQ(connection.ProxyInUse(), c.proxy) << c.what;
  }
}

}  // namespace
}  // namespace kestrova::net
