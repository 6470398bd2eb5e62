// The mapped stream over data.db and the file mapping beneath it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "db/file_mapping_stream.h"
#include "db/quote_test_archives.h"

namespace kestrova::db {
namespace {

using testing::Bytes;
using testing::TempDir;

class MappingStreamTest : public ::testing::Test {
 protected:
  /// Opens (creating) FILE below the temporary directory with LENGTH bytes of 0x11.
  int OpenFile(const std::string& file, size_t length) {
    std::filesystem::path path = dir_.Path() / file;
    testing::WriteAll(path, Bytes(length, 0x11));
    int fd = ::open(path.c_str(), O_RDWR);
    fds_.push_back(fd);
    return fd;
  }
  void TearDown() override {
    for (int fd : fds_) ::close(fd);
  }
  std::uintmax_t FileSize(const std::string& file) {
    return std::filesystem::file_size(dir_.Path() / file);
  }

  TempDir dir_{"stream"};
  std::vector<int> fds_;
};

TEST_F(MappingStreamTest, GrowsTheFileToItsSizeWithZeroBytes) {
  int fd = OpenFile("small.db", 100);
  {
    TFileMappingStream_San stream(fd, 172032, "UpdatesGrow");
    EXPECT_EQ(FileSize("small.db"), 172032u);
    EXPECT_EQ(stream.Size(), 172032);
    EXPECT_FALSE(stream.AlreadyExisted());
    EXPECT_FALSE(stream.Unbounded());
    EXPECT_EQ(stream.ProtectMode(), platform::kPageReadWrite);
    EXPECT_EQ(stream.Name(), "UpdatesGrow");
    EXPECT_EQ(stream.FileHandle(), fd);
    Bytes head(100), tail(200);
    EXPECT_EQ(stream.Read(head.data(), 100), 100);
    EXPECT_EQ(head, Bytes(100, 0x11));  // the old bytes stay
    stream.Seek(-200, soFromEnd);
    EXPECT_EQ(stream.Read(tail.data(), 200), 200);
    EXPECT_EQ(tail, Bytes(200, 0));  // the new bytes read as zero
  }
  // The file handle is not the stream's: it stays usable after it.
  EXPECT_EQ(::lseek(fd, 0, SEEK_END), 172032);
}

TEST_F(MappingStreamTest, ReadsAndWritesAreClampedToTheSize) {
  int fd = OpenFile("clamp.db", 64);
  TFileMappingStream_San stream(fd, 64, "");
  char buffer[16] = {};
  stream.Seek(60, soFromBeginning);
  EXPECT_EQ(stream.Read(buffer, 10), 4);
  EXPECT_EQ(stream.Position(), 64);
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  stream.Seek(-2, soFromEnd);
  EXPECT_EQ(stream.Write("abcdef", 6), 2);
  EXPECT_EQ(stream.Position(), 64);
  EXPECT_EQ(stream.Size(), 64);
  EXPECT_EQ(std::memcmp(stream.Memory() + 62, "ab", 2), 0);
  EXPECT_EQ(stream.Read(buffer, -5), 0);  // a negative count reads nothing
}

TEST_F(MappingStreamTest, SeekClampsFromEachOrigin) {
  int fd = OpenFile("seek.db", 1000);
  TFileMappingStream_San stream(fd, 1000, "");
  struct Case {
    int32_t start, offset;
    uint16_t origin;
    int32_t expected;
  } cases[] = {
      {500, -5, soFromBeginning, 0},      {500, 20, soFromBeginning, 20},
      {500, 5000, soFromBeginning, 1000}, {500, 10, soFromCurrent, 510},
      {500, -600, soFromCurrent, 0},      {500, 600, soFromCurrent, 1000},
      {500, -1, soFromEnd, 999},          {500, 1, soFromEnd, 1000},
      {500, -2000, soFromEnd, 0},
  };
  for (const Case& c : cases) {
    stream.Seek(c.start, soFromBeginning);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected)
        << c.start << " " << c.offset << " origin " << c.origin;
    EXPECT_EQ(stream.Position(), c.expected);
  }
  // The 64-bit seek passes on the low 32 bits and widens the result.
  EXPECT_EQ(stream.Seek64((int64_t{1} << 32) + 7, soFromBeginning), 7);
  EXPECT_EQ(stream.Seek64(int64_t{0xFFFFFFFF}, soFromEnd), 999);  // low half is -1
}

TEST_F(MappingStreamTest, UnboundedStreamGrowsWithWritesButNotPastTheView) {
  int fd = OpenFile("whole.db", 32);
  TFileMappingStream_San stream(fd, 0, "");
  EXPECT_TRUE(stream.Unbounded());
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Write("0123456789", 10), 10);
  EXPECT_EQ(stream.Size(), 10);
  // The view covers the 32 bytes of the file: nothing is written beyond.
  stream.Seek(0, soFromBeginning);
  EXPECT_EQ(stream.Write(Bytes(100, 1).data(), 100), 32);
  EXPECT_EQ(stream.Size(), 42);  // the size counts what was written
  EXPECT_EQ(FileSize("whole.db"), 32u);
}

TEST_F(MappingStreamTest, ANameInUseGivesTheSameObject) {
  int first = OpenFile("a.db", 4096);
  int second = OpenFile("b.db", 4096);
  TFileMappingStream_San one(first, 4096, "UpdatesAkcje");
  TFileMappingStream_San two(second, 4096, "UpdatesAkcje");
  EXPECT_FALSE(one.AlreadyExisted());
  EXPECT_TRUE(two.AlreadyExisted());
  EXPECT_EQ(one.MapHandle(), two.MapHandle());
  one.Write("shared", 6);
  char read[6];
  EXPECT_EQ(two.Read(read, 6), 6);
  EXPECT_EQ(std::string(read, 6), "shared");  // two maps the object of a.db
  // Names are case-sensitive, and a name is free again once its object is gone.
  TFileMappingStream_San other(second, 4096, "updatesakcje");
  EXPECT_FALSE(other.AlreadyExisted());
}

TEST_F(MappingStreamTest, ANameIsFreeAgainAfterItsStreamIsDestroyed) {
  int fd = OpenFile("c.db", 128);
  { TFileMappingStream_San first(fd, 128, "UpdatesNC"); }
  TFileMappingStream_San again(fd, 128, "UpdatesNC");
  EXPECT_FALSE(again.AlreadyExisted());
}

TEST_F(MappingStreamTest, FailedCreationsGiveTheProductsTexts) {
  struct Case {
    const char* what;
    int fd;
    uint32_t protect;
    uint32_t size;
    const char* text;
  };
  int readWrite = OpenFile("e.db", 16);
  int empty = OpenFile("empty.db", 0);
  Case cases[] = {
      {"bad handle", -1, platform::kPageReadWrite, 100,
       "The global atom with the name of \"UpdatesX\" already exists"},
      {"bad protection", readWrite, 0x40, 100,
       "The protect mode 64 of filemapping is invalid with the name of \"UpdatesX\""},
      {"empty file, whole-file size", empty, platform::kPageReadWrite, 0,
       "The protect mode 4 of filemapping is invalid with the name of \"UpdatesX\""},
  };
  for (const Case& c : cases) {
    try {
      TFileMappingStream_San stream(c.fd, c.protect, c.size, "UpdatesX");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FileMappingError& e) {
      EXPECT_EQ(std::string(e.what()), c.text) << c.what;
    }
  }
}

TEST_F(MappingStreamTest, NoRoomForTheFileFailsAtCreationNotOnAStore) {
  // A file-size limit stands in for a full disk: the space is reserved when
  // the mapping is made, so the failure comes here and the file keeps its length.
  int fd = OpenFile("full.db", 100);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string text;
  try {
    TFileMappingStream_San stream(fd, 1000000, "UpdatesFull");
  } catch (const FileMappingError& e) {
    text = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(text,
            "The disk is full , it's unable to Create the filemappingwith the Size of 1000000 "
            "bytes and the Name of \"UpdatesFull\"");
  EXPECT_EQ(FileSize("full.db"), 100u);
}

TEST_F(MappingStreamTest, ReadOnlyProtectionMapsForReadingOnly) {
  int fd = OpenFile("ro.db", 256);
  TFileMappingStream_San stream(fd, platform::kPageReadOnly, 256, "");
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4), 4);
  EXPECT_EQ(buffer[0], 0x11);
  // A read-only mapping cannot grow its file.
  EXPECT_THROW(TFileMappingStream_San(fd, platform::kPageReadOnly, 512, ""), FileMappingError);
}

}  // namespace
}  // namespace kestrova::db
