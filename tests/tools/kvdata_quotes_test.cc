// kvdata build, index, dump and check, run as the support staff run them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "db/quote_test_archives.h"

namespace kestrova::tools {
namespace {

using namespace kestrova::testing;

// Builds small quote archives, runs the kvdata program on them through the shell and compares its
// exit code, its output and the bytes of the data file. The fixture supplies a temporary folder,
// quoting and archive writing, and one helper turns each run into an outcome. A data file is an
// index of 172032 bytes followed by one slot per instrument, with one record for each of the 14610
// days from 1990-01-01 to 2029-12-31. Several tests build a good file first, then alter it or
// attempt a bad build and look at what is left.
struct Outcome {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Standard output comes through the pipe and standard error through a file, which keeps the two
// apart. The arguments go to the shell as they are, so callers must quote paths with Q. Each run
// overwrites stderr.txt in the scratch folder.
Outcome Kvdata(const std::string& arguments, const fs::path& scratch) {
  const fs::path errFile = scratch / "stderr.txt";
  // The machine root holds the lock files of the group builds.
  const std::string command = "KESTROVA_ROOT='" + (scratch / "machine").string() + "' " +
                              std::string(KESTROVA_BIN_DIR) + "/kvdata " + arguments + " 2> '" +
                              errFile.string() + "'";
  Outcome run;
  FILE* pipe = popen(command.c_str(), "r");
  // The outcome keeps its exit code of -1 here, which no test takes for success.
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose waits for the program to end, so the error file is complete before it is read below.
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  Bytes err = ReadAll(errFile);
  run.err.assign(err.begin(), err.end());
  return run;
}

class KvdataQuotesTest : public ::testing::Test {
 protected:
  // Does no escaping, so a path must not hold a single quote itself.
  std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }
  // Returns the path of the finished archive. The entry names matter, since the number in the name
  // becomes the instrument: Fundusze/300.txt gives instrument 300.
  fs::path WriteArchive(const std::string& name, const std::vector<ArchiveEntry>& entries) {
    Bytes zip =
        MakeArchive(dir_.Path() / "work", ZipMaker::ZipCommand, ZipMethod::Deflated, entries);
    fs::path file = dir_.Path() / name;
    WriteAll(file, zip);
    return file;
  }
  TempDir dir_{"kvdata"};
};

TEST_F(KvdataQuotesTest, BuildThenListTheIndexAndDumpAnOrdinaryInstrument) {
  fs::path archive = WriteArchive(
      "fundusze.zip",
      {{"Fundusze/300.txt", Concat({OrdinaryRecord(3, 150000), OrdinaryRecord(9, 160000)})},
       {"Fundusze/77.txt", OrdinaryRecord(14, 1234567)}});
  fs::path out = dir_.Path() / "data.db";
  Outcome build = Kvdata("build " + Q(archive) + " Fundusze " + Q(out), dir_.Path());
  ASSERT_EQ(build.exitCode, 0) << build.err;
  // An ordinary record takes 4 bytes, so a slot is 14610 * 4 = 58440 bytes and two instruments
  // make a file of 288912 bytes.
  EXPECT_EQ(fs::file_size(out), 172032u + 2 * 58440u);

  Outcome index = Kvdata("index " + Q(out), dir_.Path());
  EXPECT_EQ(index.exitCode, 0);
  // Entries keep the archive's order, 300 before 77. Day 3 is 1990-01-04, and 160000 is shown as
  // 16.0000. The last three columns are the last price, the one before it and the change: (16 -
  // 15) / 15 = 6.6667 %. With a single record the earlier one reads as day 0 at price 0, and the
  // change is shown as -100.
  EXPECT_EQ(index.out,
            "0\t300\t1990-01-04\t1990-01-10\t1990-01-04\t16.0000\t15.0000\t6.6667\n"
            "1\t77\t1990-01-15\t1990-01-15\t1990-01-01\t123.4567\t0.0000\t-100.0000\n");

  Outcome dump = Kvdata("dump " + Q(out) + " 300", dir_.Path());
  EXPECT_EQ(dump.exitCode, 0);
  EXPECT_EQ(dump.out, "1990-01-04\t15.0000\n1990-01-10\t16.0000\n");

  Outcome check = Kvdata("check " + Q(out), dir_.Path());
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // A sound file makes check print nothing at all, so silence is part of the contract.
  EXPECT_EQ(check.out, "");

  Outcome missing = Kvdata("dump " + Q(out) + " 301", dir_.Path());
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("no instrument 301"), std::string::npos) << missing.err;
}

TEST_F(KvdataQuotesTest, AnExtendedGroupFileIsRecognisedFromItsSize) {
  fs::path archive =
      WriteArchive("akcje.zip", {{"Akcje/12.txt", ExtendedRecord(366, 1, 2, 3, 250000, 5)}});
  fs::path out = dir_.Path() / "akcje.db";
  ASSERT_EQ(Kvdata("build " + Q(archive) + " Akcje " + Q(out), dir_.Path()).exitCode, 0);
  // An extended record takes 20 bytes, and 14610 * 20 = 292200. The dump below is told nothing of
  // the layout and has to tell it from the file.
  EXPECT_EQ(fs::file_size(out), 172032u + 292200u);
  Outcome dump = Kvdata("dump " + Q(out) + " 12", dir_.Path());
  // Day 366 is 1991-01-02, because 1990 fills days 0 to 364. The price is printed first although
  // ExtendedRecord takes it as its fifth argument.
  EXPECT_EQ(dump.out, "1991-01-02\t25.0000\t1\t2\t3\t5\n");
}

TEST_F(KvdataQuotesTest, AFailedBuildSaysWhyAndLeavesTheOldFile) {
  fs::path good = WriteArchive("good.zip", {{"5.dat", OrdinaryRecord(1, 10)}});
  fs::path out = dir_.Path() / "data.db";
  ASSERT_EQ(Kvdata("build " + Q(good) + " Fundusze " + Q(out), dir_.Path()).exitCode, 0);
  const Bytes before = ReadAll(out);

  Bytes damaged = MakeArchive(dir_.Path() / "work", ZipMaker::PythonZipfile, ZipMethod::Deflated,
                              {{"5.dat", Bytes(30000, 3)}});
  // Inverts one byte a third of the way into the archive, so that the build meets damage inside a
  // file that still begins as a ZIP.
  damaged[damaged.size() / 3] ^= 0xFF;
  WriteAll(dir_.Path() / "damaged.zip", damaged);
  WriteAll(dir_.Path() / "text.zip", {'E', 'R', 'R'});
  // Three different failures: an archive with damaged contents, a file that is no archive, and a
  // file that does not exist.
  for (const char* bad : {"damaged.zip", "text.zip", "absent.zip"}) {
    Outcome build = Kvdata("build " + Q(dir_.Path() / bad) + " Fundusze " + Q(out), dir_.Path());
    EXPECT_NE(build.exitCode, 0) << bad;
    EXPECT_FALSE(build.err.empty()) << bad;
    // The comparison covers the whole file, so even a partly written index would show.
    EXPECT_EQ(ReadAll(out), before) << bad;
  }
  EXPECT_FALSE(fs::exists(out.string() + ".new"));
}

TEST_F(KvdataQuotesTest, ALinkPlantedBesideTheFileRedirectsNoWrite) {
  fs::path good = WriteArchive("good.zip", {{"5.dat", OrdinaryRecord(1, 10)}});
  fs::path out = dir_.Path() / "data.db";
  ASSERT_EQ(Kvdata("build " + Q(good) + " Fundusze " + Q(out), dir_.Path()).exitCode, 0);
  const Bytes before = ReadAll(out);
  // A link where earlier versions built the new file, pointing elsewhere.
  const fs::path victim = dir_.Path() / "victim.txt";
  WriteAll(victim, {'k', 'e', 'e', 'p'});
  // Opening this name for writing would follow the link and overwrite victim.txt, which is how the
  // test notices any use of it.
  fs::create_symlink(victim, out.string() + ".new");

  WriteAll(dir_.Path() / "text.zip", {'E', 'R', 'R'});
  Outcome failed =
      Kvdata("build " + Q(dir_.Path() / "text.zip") + " Fundusze " + Q(out), dir_.Path());
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(ReadAll(out), before);
  EXPECT_EQ(ReadAll(victim), (Bytes{'k', 'e', 'e', 'p'}));

  // Two instruments instead of one, so the size check at the end can tell the new file from the
  // old.
  fs::path other = WriteArchive(
      "other.zip", {{"6.dat", OrdinaryRecord(2, 20)}, {"7.dat", OrdinaryRecord(3, 30)}});
  Outcome built = Kvdata("build " + Q(other) + " Fundusze " + Q(out), dir_.Path());
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_EQ(ReadAll(victim), (Bytes{'k', 'e', 'e', 'p'}));
  // Renaming the planted link over the output would have left a link here.
  EXPECT_FALSE(fs::is_symlink(out));
  EXPECT_EQ(fs::file_size(out), 172032u + 2 * 58440u);
}

TEST_F(KvdataQuotesTest, AnArchiveWithoutEntriesNeverReplacesInstruments) {
  // A valid ZIP archive with no entries: the end of its central directory alone.
  Bytes empty = {'P', 'K', 5, 6};
  // The end record is 22 bytes long when it has no comment, and its zeros give an entry count of
  // 0.
  empty.resize(22, 0);
  WriteAll(dir_.Path() / "empty.zip", empty);
  fs::path good = WriteArchive("good.zip", {{"5.dat", OrdinaryRecord(1, 10)}});
  fs::path out = dir_.Path() / "data.db";
  ASSERT_EQ(Kvdata("build " + Q(good) + " Fundusze " + Q(out), dir_.Path()).exitCode, 0);
  const Bytes before = ReadAll(out);

  Outcome wiped =
      Kvdata("build " + Q(dir_.Path() / "empty.zip") + " Fundusze " + Q(out), dir_.Path());
  EXPECT_EQ(wiped.exitCode, 1);
  EXPECT_NE(wiped.err.find("archiwum bez wpisów"), std::string::npos) << wiped.err;
  // The refusal depends on the instruments already there: the same empty archive is accepted
  // below, where no file exists yet.
  EXPECT_EQ(ReadAll(out), before);

  // A group built for the first time may still get its file without instruments.
  fs::path first = dir_.Path() / "first.db";
  Outcome fresh =
      Kvdata("build " + Q(dir_.Path() / "empty.zip") + " Fundusze " + Q(first), dir_.Path());
  EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
  // The index alone, with no slot behind it.
  EXPECT_EQ(fs::file_size(first), 172032u);
}

TEST_F(KvdataQuotesTest, AnOutputFolderIsNamedAsTheReason) {
  fs::path good = WriteArchive("good.zip", {{"5.dat", OrdinaryRecord(1, 10)}});
  fs::path folder = dir_.Path() / "folder";
  fs::create_directories(folder);
  Outcome build = Kvdata("build " + Q(good) + " Fundusze " + Q(folder), dir_.Path());
  EXPECT_EQ(build.exitCode, 1);
  EXPECT_NE(build.err.find("it is a folder, not a file"), std::string::npos) << build.err;
  // The message must not speak of an unchanged file, since the output here is a folder.
  EXPECT_EQ(build.err.find("unchanged"), std::string::npos) << build.err;
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(KvdataQuotesTest, LeftoversOfDeadBuildsGoWithTheNextBuild) {
  fs::path out = dir_.Path() / "data.db";
  // A writer that has ended: a child that exited, its id now free.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  // Reaping is needed: until then the child is a zombie and its id still counts as a process in
  // being.
  waitpid(dead, nullptr, 0);
  const fs::path stale = out.string() + ".tmp-" + std::to_string(dead) + "-1";
  const fs::path legacy = out.string() + ".new";
  // Carries the id of the test process, which is alive during the whole build. The stale name
  // differs from it just in the id.
  const fs::path live = out.string() + ".tmp-" + std::to_string(getpid()) + "-1";
  for (const fs::path& p : {stale, legacy, live}) WriteAll(p, Bytes(5000, 1));
  fs::path good = WriteArchive("good.zip", {{"5.dat", OrdinaryRecord(1, 10)}});
  ASSERT_EQ(Kvdata("build " + Q(good) + " Fundusze " + Q(out), dir_.Path()).exitCode, 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_TRUE(fs::exists(live));  // a writer that still runs keeps its file
}

TEST_F(KvdataQuotesTest, MemoryStaysBoundedWhateverAnEntryInflatesTo) {
  // One entry that inflates to 192 MB of records (from a few hundred
  // kilobytes), built with the address space limited to 96 MB: only a build
  // that reads the entry piece by piece can finish.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
  const fs::path zip = dir_.Path() / "big.zip";
  ASSERT_EQ(
      std::system(("cd " + Q(dir_.Path()) + " && head -c 192M /dev/zero | zip -q -1 big.zip - " +
                   "&& printf '@ -\\n@=G/5.dat\\n' | zipnote -w big.zip")
                      .c_str()),
      0);
  const fs::path out = dir_.Path() / "data.db";
  // The shell counts the limit in KiB: 98304 / 1024 = 96 MiB. It holds for this shell and the
  // kvdata it starts, not for the test process.
  const std::string command = "ulimit -v 98304 && KESTROVA_ROOT=" + Q(dir_.Path() / "machine") +
                              " " + KESTROVA_BIN_DIR + "/kvdata build " + Q(zip) + " Fundusze " +
                              Q(out);
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Outcome index = Kvdata("index " + Q(out), dir_.Path());
  // The input is all zeros, so each record reads as day 0 with price 0 and they all fall on
  // 1990-01-01.
  EXPECT_EQ(index.out, "0\t5\t1990-01-01\t1990-01-01\t1990-01-01\t0.0000\t0.0000\t-100.0000\n");
}

TEST_F(KvdataQuotesTest, CheckNamesEachProblem) {
  fs::path archive =
      WriteArchive("f.zip", {{"300.txt", Concat({OrdinaryRecord(3, 1), OrdinaryRecord(9, 2)})},
                             {"1.txt", OrdinaryRecord(3, 1)},
                             {"302.txt", {}}});
  fs::path out = dir_.Path() / "data.db";
  ASSERT_EQ(Kvdata("build " + Q(archive) + " Fundusze " + Q(out), dir_.Path()).exitCode, 0);
  Bytes file = ReadAll(out);
  file[171996] = 0;                      // no mark
  // Day 100 is 1990-04-11, as January to March fill days 0 to 89. Instrument 300 has records on
  // days 3 and 9.
  file[172032 + 100 * 4] = 7;            // instrument 300, day 100: past its last day
  // This instrument was built with one record on day 3, so a value on day 5 lies outside its days.
  file[172032 + 58440 + 5 * 4] = 7;      // instrument 1 holds no records
  file[172032 + 2 * 58440 + 6 * 4] = 7;  // nor does instrument 302, which had none
  WriteAll(out, file);
  Outcome check = Kvdata("check " + Q(out), dir_.Path());
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("the mark"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("index entry 0 (instrument 300): 1 records outside its days 1990-01-04 "
                           "to 1990-01-10, the first on 1990-04-11"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("index entry 1 (instrument 1): 1 records"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("index entry 2 (instrument 302): 1 records outside its days (it may "
                           "hold none), the first on 1990-01-07"),
            std::string::npos)
      << check.out;

  // The size was 172032 + 3 * 58440 = 347352 bytes. Four bytes less no longer matches the three
  // entries of the index.
  file.resize(file.size() - 4);  // cut short
  WriteAll(out, file);
  check = Kvdata("check " + Q(out), dir_.Path());
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("does not fit the 3 used index entries"), std::string::npos)
      << check.out;

  // 1000 bytes cannot hold the index of 172032, so check has to stop before it reads any entry.
  WriteAll(out, Bytes(1000, 0));
  check = Kvdata("check " + Q(out), dir_.Path());
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("shorter than the index"), std::string::npos) << check.out;
}

// The readers pass over empty days a block at a time: a record that has only
// its first or only its last byte set, at either end of a slot or next to
// an instrument's days, is still found, and the next slot's bytes are not.
TEST_F(KvdataQuotesTest, RecordsAreFoundByAnyByteAtTheEdgesOfTheirSlot) {
  fs::path archive = WriteArchive(
      "akcje.zip", {{"Akcje/12.txt", Concat({ExtendedRecord(366, 1, 2, 3, 250000, 5),
                                             ExtendedRecord(400, 1, 2, 3, 260000, 5)})},
                    {"Akcje/13.txt", ExtendedRecord(366, 0, 0, 0, 1, 0)}});
  fs::path out = dir_.Path() / "akcje.db";
  ASSERT_EQ(Kvdata("build " + Q(archive) + " Akcje " + Q(out), dir_.Path()).exitCode, 0);
  Bytes file = ReadAll(out);
  // The first slot starts right after the index, and R is the size of an extended record, so slot
  // + day * R + byte addresses one byte.
  const size_t slot = 172032, R = 20;
  file[slot + 0 * R + 19] = 1;      // day 0, last byte
  file[slot + 365 * R + 0] = 1;     // the day before the first, first byte
  // The days of instrument 12 run from 366 to 400, so this record is not counted. Days 0, 365, 401
  // and 14609 make the four that check reports.
  file[slot + 380 * R + 10] = 1;    // inside the instrument's days
  file[slot + 401 * R + 19] = 1;    // the day after the last, last byte
  file[slot + 14609 * R + 19] = 1;  // the slot's last byte
  WriteAll(out, file);

  Outcome check = Kvdata("check " + Q(out), dir_.Path());
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("index entry 0 (instrument 12): 4 records outside its days 1991-01-02 "
                           "to 1991-02-05, the first on 1990-01-01"),
            std::string::npos)
      << check.out;
  // The byte set last in slot 0 touches the start of slot 1, so a reader that ran one block too
  // far would blame instrument 13.
  EXPECT_EQ(check.out.find("index entry 1"), std::string::npos) << check.out;

  Outcome dump = Kvdata("dump " + Q(out) + " 12", dir_.Path());
  EXPECT_EQ(dump.exitCode, 0);
  // Dump also lists records outside the instrument's days. Numbers are little-endian: a 1 in byte
  // 19 is the top byte of the last field, 16777216, and a 1 in byte 10 is the third byte of its
  // field, 65536. In byte 0 it is the lowest byte of the price, 0.0001.
  EXPECT_EQ(dump.out,
            "1990-01-01\t0.0000\t0\t0\t0\t16777216\n"
            "1991-01-01\t0.0001\t0\t0\t0\t0\n"
            "1991-01-02\t25.0000\t1\t2\t3\t5\n"
            "1991-01-16\t0.0000\t0\t65536\t0\t0\n"
            "1991-02-05\t26.0000\t1\t2\t3\t5\n"
            "1991-02-06\t0.0000\t0\t0\t0\t16777216\n"
            "2029-12-31\t0.0000\t0\t0\t0\t16777216\n");
  Outcome next = Kvdata("dump " + Q(out) + " 13", dir_.Path());
  EXPECT_EQ(next.out, "1991-01-02\t0.0001\t0\t0\t0\t0\n");
}

TEST_F(KvdataQuotesTest, WrongArgumentsShowTheUsage) {
  // Too few arguments for build, index and dump, and one too many for check. Code 2 sets wrong
  // usage apart from a failed run, which ends with 1.
  for (const char* args : {"build a b", "index", "dump x", "check a b"}) {
    Outcome run = Kvdata(args, dir_.Path());
    EXPECT_EQ(run.exitCode, 2) << args;
    EXPECT_NE(run.err.find("usage: kvdata"), std::string::npos) << args;
  }
}

}  // namespace
}  // namespace kestrova::tools
