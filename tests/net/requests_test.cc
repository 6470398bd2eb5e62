// The four request routines against the real demo data server on
// 127.0.0.1: every path, the form as it arrives, cookies across threads,
// redirects, the read timeout, error statuses, empty and zipped replies.
#include "net/requests.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "dataserver_process.h"
#include "logs/download_log.h"
#include "logs/install_log.h"
#include "logs/worker_log.h"
#include "net/memory_zip.h"
#include "net/reply_digest.h"
#include "net/reply_rows.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/md5.h"
#include "platform/run_incidents.h"
#include "platform/text_encoding.h"
#include "support/file_size_limit.h"

namespace kestrova::net {
namespace {

using testing::DataServerProcess;
using testing::ReadHostFile;
using testing::TempDir;

// Fields are added in the order listed, and that order goes out on the wire: the header test
// expects GRP before c. Values are the UTF-8 text of this source.
MultipartForm Form(std::initializer_list<std::pair<const char*, const char*>> fields) {
  MultipartForm form;
  for (const auto& [name, value] : fields) form.Add(name, value);
  return form;
}

// A machine root for the download log and the files the requests write, and
// a downloader connection whose failure lines land in that log.
class RequestTest : public ::testing::Test {
 protected:
  RequestTest() {
    std::filesystem::create_directories(machine_.Path() / "drive_c");
    oldRoot_ = platform::Machine::UseRoot(machine_.Path());
    downloader_.connection.cookies = &cookies_;
    downloader_.log = &workerLog_;
    wizard_.cookies = &cookies_;
  }
  ~RequestTest() override { platform::Machine::UseRoot(oldRoot_); }

  // Reads the host file that stands for C:\dl.log under this test's root, so a test can look for
  // the failure lines a downloader request left there.
  std::string DownloadLogText() { return ReadHostFile(machine_.Path() / "drive_c" / "dl.log"); }

  // The order of the members matters: downloadLog_ takes mainThread_, and workerLog_ takes the
  // address of downloadLog_, so each has to be built after the one it uses and is destroyed before
  // it.
  TempDir machine_;
  std::filesystem::path oldRoot_;
  platform::QueuedMainThread mainThread_;
  logs::DownloadLog downloadLog_{"C:\\dl.log", mainThread_};
  logs::WorkerLog workerLog_{&downloadLog_, /*detailedLog=*/false, /*sectionLog=*/false};
  // The wizard's and the downloader's settings hold plain pointers to this store, so it stands
  // above them and outlives them.
  CookieStore cookies_;
  ConnectionSettings wizard_;
  DownloaderRequests downloader_;
  /// The run's incidents, which its install log names.
  platform::RunIncidents incidents_;
  // Built from incidents_, so it has to stay below it: reverse destruction then ends this object
  // while incidents_ still exists.
  platform::ScopedRunIncidents boundIncidents_{incidents_};
  logs::InstallLog log_{&incidents_};
};

TEST_F(RequestTest, GroupListArrivesFramedAndItsLineIsLogged) {
  DataServerProcess server;
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  // rfind with position 0 can match at the start alone, so a result of 0 means "begins with". The
  // same idiom tests for "ERR : " further down.
  EXPECT_EQ(log_.Lines().back().rfind("SystemTime: ", 0), 0u);
  std::string kept(KeptReply(reply));
  ASSERT_TRUE(SprawdzMD5(kept, 0)) << reply;
  // Digest line, then the header line, then one row of 15 fields per group.
  std::string rows = kept.substr(kept.find('\r') + 1);
  // The first cut dropped the digest line and this one drops the header line. If no CR were found,
  // npos + 1 would wrap to 0 and the text would stay whole, so a badly framed reply shows up as a
  // wrong row count or a failed parse, not as an exception.
  rows = rows.substr(rows.find('\r') + 1);
  ReplyRows groups;
  ASSERT_TRUE(ParseGroupList(rows, groups));
  ASSERT_EQ(groups.size(), 6u);
  std::vector<std::string> names;
  for (const auto& row : groups) {
    EXPECT_EQ(row.size(), 15u);
    names.push_back(row[1]);
  }
  EXPECT_EQ(names[0], "Akcje");
  // The name is compared as UTF-8 bytes, and the digest above was checked without conversion too,
  // unlike that of the file list.
  EXPECT_NE(std::find(names.begin(), names.end(), "Złoto_i_Surowce"), names.end());
}

TEST_F(RequestTest, FileListAndComponentArchive) {
  TempDir components;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the server that is given the folder starts.
  std::ofstream(components.Path() / "Kestro.exe", std::ios::binary) << "program Kestrova";
  DataServerProcess server({"--components", components.Path().string()});
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstFilesUTF.php", Form({{"Beta", "0"}, {"c", "c"}}),
                  false, reply, wizard_, &log_);
  // The file list is checked over its Windows-1250 bytes.
  std::string kept = platform::Utf8ToCp1250(KeptReply(reply));
  ASSERT_TRUE(SprawdzMD5(kept, 0)) << reply;
  ReplyRows files;
  // One line is cut here, not two: in this list the rows follow the digest line directly, with no
  // header line between them.
  ASSERT_TRUE(ParseGroupList(kept.substr(kept.find('\r') + 1), files));
  ASSERT_EQ(files.size(), 1u);
  const auto row = files[0];
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0], "Kestro.exe");
  // The digest in the list is that of the program itself, not of the zip named in the next field,
  // and it is written in upper case.
  EXPECT_EQ(row[1], platform::Md5HexUpper("program Kestrova"));
  EXPECT_EQ(row[2], "Kestro_exe.zip");
  EXPECT_EQ(row[3].size(), 32u);
}

TEST_F(RequestTest, ComponentArchiveToAFile) {
  TempDir components;
  std::ofstream(components.Path() / "Kestro.exe", std::ios::binary) << "program Kestrova";
  DataServerProcess server({"--components", components.Path().string()});
  std::string result = PobierzDoPliku(server.Host(), "/Mody/PRO/get_zip.php",
                                      Form({{"ID", "NRID"}, {"FILE", "Kestro_exe"}, {"c", "c"}}),
                                      "C:\\Kestro_exe.zip", false, wizard_);
  EXPECT_EQ(result, "1");
  std::string archive = ReadHostFile(machine_.Path() / "drive_c" / "Kestro_exe.zip");
  MemoryZip zip(archive);
  ASSERT_EQ(zip.Count(), 1);
  EXPECT_EQ(zip.Name(0), "Kestro.exe");
  EXPECT_EQ(zip.Read(0), "program Kestrova");
}

TEST_F(RequestTest, MissingFolderOfTheTargetFileIsRaised) {
  DataServerProcess server;
  // A target that cannot be created is thrown to the caller, while a request that fails later
  // returns "0". A caller therefore has to handle both. Nothing but drive_c exists under the root,
  // so the folder in this path is missing.
  EXPECT_THROW(PobierzDoPliku(server.Host(), "/Mody/PRO/get_zip.php", Form({{"c", "c"}}),
                              "C:\\brak\\folderu\\plik.zip", false, wizard_),
               std::runtime_error);
}

TEST_F(RequestTest, ZippedIndexReplyOfTheDownloader) {
  DataServerProcess server;
  std::string reply;
  // The argument true asks for a zipped reply. What comes back in reply is the unpacked text,
  // since the digest check and the row parser work on it directly.
  WyslijFormularz(server.Host(), "/Mody/PRO/LstIdxZIP.php",
                  Form({{"GRP", "Złoto_i_Surowce"}, {"c", "c"}}), true, reply, downloader_);
  std::string kept(KeptReply(reply));
  ASSERT_TRUE(SprawdzMD5(kept, 7)) << reply;
  ReplyRows index;
  ASSERT_TRUE(ParseIndexReply(kept, index));
  ASSERT_EQ(index.size(), 6u);  // the digest line and five instruments
  // Starts at 1 because row 0 is the digest line, which does not have the 30 fields of an
  // instrument.
  for (size_t i = 1; i < index.size(); ++i) {
    ASSERT_EQ(index[i].size(), 30u);
    EXPECT_EQ(index[i][1], "Złoto_i_Surowce");
  }
  // With the digest line at 0, index[4] is the fourth instrument. It is the same one that has no
  // entry in the quote archive test, which is why that test counts four entries for five
  // instruments.
  EXPECT_FALSE(index[4][14].empty()) << "the fourth instrument is linked through G7";
}

TEST_F(RequestTest, DamagedZippedReplyIsAFailure) {
  DataServerProcess server({"--fault", "LstIdxZIP.php=garbage"});
  std::string reply;
  WyslijFormularz(server.Host(), "/Mody/PRO/LstIdxZIP.php", Form({{"GRP", "NC"}, {"c", "c"}}), true,
                  reply, downloader_);
  EXPECT_EQ(reply.rfind("ERR : ", 0), 0u) << reply;
  EXPECT_NE(DownloadLogText().find("EXCEPT Line 1012: "), std::string::npos);
}

TEST_F(RequestTest, DateListCheckedInWindows1250) {
  DataServerProcess server;
  std::string reply;
  WyslijFormularz(server.Host(), "/Mody/PRO/get_dat.php",
                  Form({{"KAT", "Fundusze_Inwestycyjne"}, {"FL", "0"}, {"c", "c"}}), false, reply,
                  downloader_);
  std::string kept = platform::Utf8ToCp1250(KeptReply(reply));
  ASSERT_TRUE(SprawdzMD5(kept, 5)) << reply;
  std::string list = kept.substr(kept.find('\r') + 1);
  // Twelve characters are the ten of the date plus CR LF. The list starts right at the date
  // although one character was cut after the digest, so the digest line ends in a bare CR while
  // the lines of this list end in CR LF.
  EXPECT_EQ(list.substr(0, 12), "2024-04-08\r\n");
  EXPECT_NE(list.find("101002.txt;2024-06-28;\r\n"), std::string::npos) << list;
}

TEST_F(RequestTest, QuoteArchiveToMemoryWithRecordsOfTheGroupKind) {
  DataServerProcess server({"--days", "10"});
  struct Case {
    const char* group;
    size_t recordBytes;
  } cases[] = {{"NC", 22}, {"Obligacje_Skarbowe", 6}};
  for (const auto& c : cases) {
    std::string stream;
    int64_t announced = -1, received = 0;
    // The callbacks refer to locals of this pass, so they are set anew for each group. The
    // starting values -1 and 0 differ from the size of any real archive, so a callback that is
    // never called fails the comparison below.
    downloader_.progress.workBegin = [&](int64_t total) { announced = total; };
    downloader_.progress.work = [&](int64_t bytes) { received = bytes; };
    ASSERT_TRUE(PobierzDoStrumienia(
        server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
        Form({{"a", "1"}, {"FILE", "full"}, {"DIR", c.group}, {"c", "c"}}), stream, downloader_))
        << c.group;
    EXPECT_EQ(announced, static_cast<int64_t>(stream.size()));
    // The last value passed to work equals the whole size, so it has to be a running total and not
    // the size of the latest piece.
    EXPECT_EQ(received, static_cast<int64_t>(stream.size()));
    MemoryZip zip(stream);
    ASSERT_EQ(zip.Count(), 4);  // the linked fourth instrument has no quotes
    // Takes the entry name up to and including the slash: for "NC/..." find gives 2, and substr(0,
    // 3) is "NC/".
    EXPECT_EQ(zip.Name(0).substr(0, zip.Name(0).find('/') + 1), std::string(c.group) + "/");
    // Ten days give ten records, so an entry unpacks to 10 * 22 = 220 bytes for NC and to 10 * 6 =
    // 60 for Obligacje_Skarbowe.
    EXPECT_EQ(zip.Read(0).size(), 10 * c.recordBytes) << c.group;
  }
}

TEST_F(RequestTest, FormArrivesAsSentWithTheRequestHeaders) {
  DataServerProcess server;
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstIdxZIP.php",
                  Form({{"GRP", "Złoto_i_Surowce"}, {"c", "c"}}), true, reply, wizard_, &log_);
  auto log = server.Log();
  ASSERT_EQ(log.size(), 1u);
  const auto& r = log[0];
  EXPECT_EQ(r.Get("method"), "POST");
  EXPECT_EQ(r.FieldNames(), (std::vector<std::string>{"GRP", "c"}));
  // The letter ł is the single byte B3 in Windows-1250, which quoted-printable writes as =B3. Sent
  // as UTF-8 it would read =C5=82, so this line proves the conversion, and the next one that the
  // server decodes it back.
  EXPECT_EQ(r.Get("raw.GRP"), "Z=B3oto_i_Surowce");
  EXPECT_EQ(r.Get("field.GRP"), "Złoto_i_Surowce");
  EXPECT_EQ(r.Get("part.GRP"), "text/plain; charset=windows-1250");
  std::string url = "http://" + server.Host() + "/Mody/PRO/LstIdxZIP.php";
  EXPECT_EQ(r.Get("header.Referer"), url);
  EXPECT_EQ(r.Get("header.Proxy-Connection"), "Keep-Alive");
  EXPECT_EQ(r.Get("header.Cache-Control"), "no-cache");
  EXPECT_EQ(r.Get("header.Pragma"), "no-cache");
  // The form goes out in one piece with its length stated: no Expect header that would wait for a
  // go-ahead, and no chunked body.
  EXPECT_TRUE(r.Has("header.Content-Length"));
  EXPECT_FALSE(r.Has("header.Expect"));
  EXPECT_FALSE(r.Has("header.Transfer-Encoding"));
}

TEST_F(RequestTest, CookieOfTheWizardGoesBackWithTheDownloader) {
  DataServerProcess server;
  std::string first, second;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, first,
                  wizard_, &log_);
  // The second request runs on another thread, after the first has ended, and join comes before
  // the log is read. The test thus shows that a cookie is not tied to the thread that received it;
  // it does not exercise two requests at once.
  std::thread downloader([&] {
    WyslijFormularz(server.Host(), "/Mody/PRO/get_dat.php",
                    Form({{"KAT", "NC"}, {"FL", "0"}, {"c", "c"}}), false, second, downloader_);
  });
  downloader.join();
  auto log = server.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Get("cookie"), "absent");
  EXPECT_EQ(log[1].Get("cookie"), "returned");
  EXPECT_EQ(log[1].Get("header.Cookie"), "KVSESJA=" + log[0].Get("set-cookie"));
}

TEST_F(RequestTest, SeparateStoresDoNotShareCookies) {
  DataServerProcess server;
  CookieStore other;
  // The copy takes over the pointer to cookies_ as well, so it has to be pointed at the other
  // store before it is used, or both requests would share one.
  DownloaderRequests elsewhere = downloader_;
  elsewhere.connection.cookies = &other;
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  WyslijFormularz(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  elsewhere);
  EXPECT_EQ(server.Log().at(1).Get("cookie"), "absent");
}

TEST_F(RequestTest, RedirectIsFollowedWithTheForm) {
  DataServerProcess server({"--fault", "LstIdxZIP.php=redirect"});
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstIdxZIP.php", Form({{"GRP", "NC"}, {"c", "c"}}), true,
                  reply, wizard_, &log_);
  EXPECT_TRUE(SprawdzMD5(KeptReply(reply), 0)) << reply;
  auto log = server.Log();
  // The server saw two requests, the one it redirected and the one that followed. GRP in the
  // second shows that the form was posted again; a client that turned the redirected POST into a
  // GET would have lost it.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Get("fault"), "LstIdxZIP.php=redirect");
  EXPECT_EQ(log[1].Get("field.GRP"), "NC");
}

// Every text reply has its bound: a group list, file list, date list or
// index archive of 1.5 GB, announced or sent without a length, and an index
// archive of 1.5 MB whose entry unpacks to 1.5 GB, each fail as a request
// does, with the address space capped at 160 MiB above what the process
// already uses: none of them is taken into memory.
TEST_F(RequestTest, EachReplyBeyondItsBoundFailsWithinACappedAddressSpace) {
  // Faults given for the same path are used up in the order listed, one per request, so the
  // requests below have to keep this order: for LstIdxZIP.php first the long body, then the small
  // archive that unpacks to a huge entry.
  DataServerProcess server(
      {"--fault", "LstInwUTF.php=huge:1536", "--fault", "LstInwUTF.php=huge-chunked:1536",
       "--fault", "LstFilesUTF.php=huge:1536", "--fault", "get_dat.php=huge-chunked:1536",
       "--fault", "LstIdxZIP.php=huge-chunked:1536", "--fault", "LstIdxZIP.php=bomb:1536"});
  // The block runs in a child process, so the address space limit does not touch the other tests,
  // and the server, started before it, is not capped either. The limit is the child's present size
  // in pages times the page size, plus 160 << 20 = 167772160 bytes. The child leaves through
  // _exit, which runs no destructors on its copies of the parent's objects, the server among them.
  EXPECT_EXIT(
      {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        rlimit bound;
        bound.rlim_cur = bound.rlim_max =
            pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (160u << 20);
        setrlimit(RLIMIT_AS, &bound);
        int wrong = 0;
        const auto expect = [&](const std::string& reply, const std::string& wanted) {
          // The parent learns just the exit code, so a mismatch is printed and counted here, and
          // the remaining requests still run. The text is cut to 200 characters in case a large
          // reply did get through.
          if (reply == wanted) return;
          std::cerr << "got \"" << reply.substr(0, 200) << "\", wanted \"" << wanted << "\"\n";
          ++wrong;
        };
        std::string reply;
        for (int i = 0; i < 2; ++i) {
          // The first pass meets the body with an announced length, the second the one sent
          // without it. Both have to end in the same message, so the bound holds whether or not
          // the length is known beforehand.
          NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false,
                          reply, wizard_, nullptr, kGroupListBound);
          expect(reply, "ERR : The reply is larger than 1048576 bytes.");
        }
        NET_PobierzForm(server.Host(), "/Mody/PRO/LstFilesUTF.php",
                        Form({{"Beta", "0"}, {"c", "c"}}), false, reply, wizard_, nullptr,
                        kFileListBound);
        expect(reply, "ERR : The reply is larger than 1048576 bytes.");
        WyslijFormularz(server.Host(), "/Mody/PRO/get_dat.php",
                        Form({{"KAT", "NC"}, {"FL", "0"}, {"c", "c"}}), false, reply, downloader_,
                        kDateListBound);
        expect(reply, "ERR : The reply is larger than 4194304 bytes.");
        WyslijFormularz(server.Host(), "/Mody/PRO/LstIdxZIP.php", Form({{"GRP", "NC"}, {"c", "c"}}),
                        true, reply, downloader_, kIndexBound);
        expect(reply, "ERR : The reply is larger than 16777216 bytes.");
        WyslijFormularz(server.Host(), "/Mody/PRO/LstIdxZIP.php", Form({{"GRP", "NC"}, {"c", "c"}}),
                        true, reply, downloader_, kIndexBound);
        expect(reply, "ERR : The entry is larger than 16777216 bytes");
        _exit(wrong == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RequestTest, NoDataForTheReadTimeoutFails) {
  DataServerProcess server({"--fault", "LstInwUTF.php=stall:4000"});
  // Far below the 4000 ms the server stalls, so the request is ended by the timeout and not by a
  // late answer.
  downloader_.connection.readTimeout = std::chrono::milliseconds(500);
  std::string reply;
  WyslijFormularz(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  downloader_);
  EXPECT_EQ(reply, "ERR : Read timed out.");
  EXPECT_NE(DownloadLogText().find("EXCEPT Line 1012: Read timed out."), std::string::npos);
}

TEST_F(RequestTest, ReadTimeoutCountsSilenceNotTheWholeTransfer) {
  // Ten pieces 250 ms apart: the transfer outlasts the timeout, no silence does.
  DataServerProcess server({"--fault", "LstInwUTF.php=trickle:250"});
  // Nine gaps of 250 ms make at least 2250 ms in all, beyond the 1500 ms limit, while a single gap
  // stays well inside it.
  downloader_.connection.readTimeout = std::chrono::milliseconds(1500);
  std::string reply;
  WyslijFormularz(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  downloader_);
  EXPECT_TRUE(SprawdzMD5(KeptReply(reply), 0)) << reply;
}

TEST_F(RequestTest, HttpErrorStatusIsAFailure) {
  DataServerProcess server({"--fault", "*=status:500*2"});
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  EXPECT_EQ(reply, "ERR : HTTP/1.1 500 Internal Server Error");
  std::string stream;
  EXPECT_FALSE(PobierzDoStrumienia(server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
                                   Form({{"DIR", "NC"}, {"c", "c"}}), stream, downloader_));
  EXPECT_TRUE(stream.empty()) << "the error page is not the reply";
  EXPECT_NE(DownloadLogText().find("EXCEPT Line 1160: HTTP/1.1 500 Internal Server Error"),
            std::string::npos);
}

TEST_F(RequestTest, ClientErrorStatusIsNeverAReplyNorAFile) {
  for (const char* status : {"403", "404"}) {
    SCOPED_TRACE(status);
    // A new server for each status, with the fault set for exactly the three requests of a pass:
    // text, file and stream.
    DataServerProcess server({"--fault", std::string("*=status:") + status + "*3"});
    std::string reply;
    NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                    wizard_, &log_);
    EXPECT_EQ(reply.rfind("ERR : HTTP/1.1 " + std::string(status), 0), 0u) << reply;
    EXPECT_EQ(PobierzDoPliku(server.Host(), "/Mody/PRO/get_zip.php", Form({{"c", "c"}}),
                             "C:\\blad.zip", false, wizard_),
              "0");
    EXPECT_EQ(ReadHostFile(machine_.Path() / "drive_c" / "blad.zip"), "")
        << "the error page is not the file";
    std::string stream;
    EXPECT_FALSE(PobierzDoStrumienia(server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
                                     Form({{"DIR", "NC"}, {"c", "c"}}), stream, downloader_));
    EXPECT_TRUE(stream.empty());
  }
}

TEST_F(RequestTest, FileCutShortByAFullDiskIsAFailedRequest) {
  TempDir components;
  std::ofstream(components.Path() / "Kestro.exe", std::ios::binary) << "program Kestrova";
  DataServerProcess server({"--components", components.Path().string()});
  // A disk that takes 8 bytes of the file and then no more. (A link to
  // /dev/full no longer serves: no writer opens a file through a link.)
  testing_support::FileSizeLimit full(8);
  // The limit begins after the 16-byte program was written and the server started, so it is the
  // download that meets it. A zip archive is always longer than 8 bytes, so the write is bound to
  // fail, and that has to come back as "0" like any other failed request.
  EXPECT_EQ(PobierzDoPliku(server.Host(), "/Mody/PRO/get_zip.php",
                           Form({{"ID", "NRID"}, {"FILE", "Kestro_exe"}, {"c", "c"}}),
                           "C:\\pelny.zip", false, wizard_),
            "0");
}

TEST_F(RequestTest, EmptyBodyGivesZeroAndLeavesTheEmptyFile) {
  DataServerProcess server({"--fault", "*=empty*2"});
  EXPECT_EQ(PobierzDoPliku(server.Host(), "/Mody/PRO/get_zip.php", Form({{"c", "c"}}),
                           "C:\\pusty.zip", false, wizard_),
            "0");
  auto file = machine_.Path() / "drive_c" / "pusty.zip";
  // The target file stays behind with no bytes in it, so a caller has to go by the returned "0"
  // and not by whether the file exists.
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  std::string stream;
  EXPECT_FALSE(PobierzDoStrumienia(server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
                                   Form({{"DIR", "NC"}, {"c", "c"}}), stream, downloader_));
}

TEST_F(RequestTest, DroppedConnectionLeavesTheIncompleteFile) {
  DataServerProcess server({"--fault", "get_zip_dane_pro.php=drop*2"});
  EXPECT_EQ(PobierzDoPliku(server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
                           Form({{"DIR", "NC"}, {"c", "c"}}), "C:\\czesc.zip", false, wizard_),
            "0");
  // Existence alone is checked, not the size. As with the empty body, a file on disk does not mean
  // that the download was complete.
  EXPECT_TRUE(std::filesystem::exists(machine_.Path() / "drive_c" / "czesc.zip"));
  std::string stream;
  EXPECT_FALSE(PobierzDoStrumienia(server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
                                   Form({{"DIR", "NC"}, {"c", "c"}}), stream, downloader_));
  EXPECT_NE(DownloadLogText().find("EXCEPT Line 1160: "), std::string::npos);
}

TEST_F(RequestTest, ReplyReadsZeroWhileTheWizardKeepsPainting) {
  DataServerProcess server({"--fault", "LstInwUTF.php=delay:400"});
  // The old text is there to be replaced: had the request left it until the data came, the pump
  // below would see "stare" instead of "0".
  std::string reply = "stare";
  int pumped = 0;
  bool alwaysZero = true;
  // Called while the request waits. Once one call sees something other than "0", the && keeps
  // alwaysZero false for good.
  wizard_.eventPump = [&] {
    ++pumped;
    alwaysZero = alwaysZero && reply == "0";
  };
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  // More than one call is needed to show that the window stays alive through the 400 ms delay. It
  // also gives the next check its meaning, since alwaysZero would stay true if the pump were never
  // called.
  EXPECT_GT(pumped, 1);
  EXPECT_TRUE(alwaysZero);
  EXPECT_TRUE(SprawdzMD5(KeptReply(reply), 0));
}

TEST_F(RequestTest, DownloaderDoesNotPumpTheWizardsEvents) {
  DataServerProcess server({"--fault", "LstInwUTF.php=delay:300"});
  int pumped = 0;
  // The hook is set and the reply is slow, as in the wizard's test, yet the count has to stay 0:
  // this routine does not call it even when a connection carries one.
  downloader_.connection.eventPump = [&] { ++pumped; };
  std::string reply;
  WyslijFormularz(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  downloader_);
  EXPECT_EQ(pumped, 0);
}

TEST_F(RequestTest, DirectConnectionIgnoresTheProxyEnvironment) {
  DataServerProcess server;
  // A proxy that does not exist: using it would fail the request.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  // The environment belongs to the whole process, so both names are removed before the result is
  // checked, and later tests do not see them.
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_TRUE(SprawdzMD5(KeptReply(reply), 0)) << reply;
}

// A server on 127.0.0.1 that answers one request with a fixed RESPONSE and
// closes the connection: for replies the demo data server never sends.
class OneReplyServer {
 public:
  // The address is zeroed, so the port is 0 and the system picks a free one, which getsockname
  // then reads back. Listening starts before the thread does, so a client can connect as soon as
  // the constructor returns, even if accept has not been reached. The thread keeps its own copy of
  // the response.
  explicit OneReplyServer(std::string response) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 1);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, response] {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      // The whole form has arrived with its closing delimiter.
      std::string request;
      char buffer[4096];
      // The size test comes first because size() - 4 would wrap around on a shorter request.
      // Reading goes on until the text ends in "--" CR LF, since the form may arrive in several
      // pieces.
      while (request.size() < 4 || request.compare(request.size() - 4, 4, "--\r\n") != 0) {
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      // MSG_NOSIGNAL matters because the client may already have closed the connection: the
      // resulting SIGPIPE would otherwise end the whole test process.
      send(client, response.data(), response.size(), MSG_NOSIGNAL);
      close(client);
    });
  }
  // The order counts: shutdown wakes a thread still waiting in accept when no request ever came,
  // join waits for it to finish, and only then is the descriptor closed, so the thread never uses
  // a number that may have been given out again.
  ~OneReplyServer() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(RequestTest, AnAbsurdAnnouncedLengthIsAFailureNotACrash) {
  // Room for the announced body cannot be made: the request fails.
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\nabc";
  {
    // The length announced is 2^63 - 1, the largest signed 64-bit value, while the body has three
    // bytes. One such server answers a single request, so the stream request below gets its own.
    OneReplyServer server(response);
    std::string reply;
    WyslijFormularz(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                    downloader_);
    EXPECT_EQ(reply.rfind("ERR : ", 0), 0u) << reply;
  }
  {
    OneReplyServer server(response);
    std::string stream;
    EXPECT_FALSE(PobierzDoStrumienia(server.Host(), "/Mody/PRO/get_zip_dane_pro.php",
                                     Form({{"DIR", "NC"}, {"c", "c"}}), stream, downloader_));
  }
  EXPECT_NE(DownloadLogText().find("EXCEPT Line 1012: "), std::string::npos);
  EXPECT_NE(DownloadLogText().find("EXCEPT Line 1160: "), std::string::npos);
}

TEST_F(RequestTest, NoServerGivesAFailureText) {
  // A port on which no server is started, so the connection itself fails.
  int port = testing::FreePort();
  std::string reply;
  WyslijFormularz("127.0.0.1:" + std::to_string(port), "/Mody/PRO/LstInwUTF.php",
                  Form({{"c", "c"}}), false, reply, downloader_);
  EXPECT_EQ(reply.rfind("ERR : ", 0), 0u);
  // "ERR : " is six characters long, so anything longer carries a reason after it.
  EXPECT_GT(reply.size(), 6u) << "the message says what failed";
}

TEST_F(RequestTest, MessageReplyAndMissingEndAsTheServerSendsThem) {
  DataServerProcess server({"--fault", "LstFilesUTF.php=msg", "--fault", "LstFilesUTF.php=noend"});
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstFilesUTF.php", Form({{"Beta", "0"}, {"c", "c"}}),
                  false, reply, wizard_, &log_);
  std::string kept = platform::Utf8ToCp1250(KeptReply(reply));
  ASSERT_TRUE(SprawdzMD5(kept, 0));
  // A server message comes with a valid digest, so passing the check does not yet mean that rows
  // follow: the text after the digest line has to be looked at for "MSG".
  EXPECT_EQ(kept.substr(kept.find('\r') + 1, 3), "MSG");
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstFilesUTF.php", Form({{"Beta", "0"}, {"c", "c"}}),
                  false, reply, wizard_, &log_);
  // The second request gets the reply without its end mark. KeptReply then gives nothing at all
  // instead of a partial text, and the digest check refuses the empty text, so a truncated list
  // cannot pass for a short one.
  EXPECT_TRUE(KeptReply(reply).empty());
  EXPECT_FALSE(SprawdzMD5(KeptReply(reply), 0));
}

TEST_F(RequestTest, DigestFaultsOfTheServer) {
  // Three requests meet the three faults in this order. The first fails the digest check, the
  // second passes it, and the third passes it too but is then refused by the row parser, so a
  // matching digest does not replace checking the rows.
  DataServerProcess server({"--fault", "LstInwUTF.php=digest", "--fault",
                            "LstInwUTF.php=digest-short", "--fault", "LstInwUTF.php=crlf"});
  std::string reply;
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  EXPECT_FALSE(SprawdzMD5(KeptReply(reply), 0)) << "wrong digest";
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  EXPECT_TRUE(SprawdzMD5(KeptReply(reply), 0)) << "second try";
  NET_PobierzForm(server.Host(), "/Mody/PRO/LstInwUTF.php", Form({{"c", "c"}}), false, reply,
                  wizard_, &log_);
  std::string kept(KeptReply(reply));
  ASSERT_TRUE(SprawdzMD5(kept, 0));
  std::string rows = kept.substr(kept.find('\r') + 1);
  ReplyRows groups;
  EXPECT_FALSE(ParseGroupList(rows.substr(rows.find('\r') + 1), groups)) << "CR LF rows";
}

}  // namespace
}  // namespace kestrova::net
