// Prefetching a view's pages is only a hint: any range, a range past the
// view's end, an empty view and a file cut short under the view are all
// passed over without harm, and the bytes read afterwards are the file's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/file_mapping.h"
#include "platform/host_file.h"
#include "scratch_machine.h"

namespace kestrova::platform {
namespace {

using testing_support::ScratchMachine;

TEST(FileMappingViewTest, PrefetchIsAHintForAnyRange) {
  ScratchMachine machine;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<uint8_t> bytes(3 * page + 10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  const auto file = machine.Root() / "quotes.bin";
  std::error_code ec;
  HostFile out = HostFile::CreateReadWrite(file, 0600, ec);
  ASSERT_TRUE(out.IsOpen()) << ec.message();
  ASSERT_TRUE(out.WriteAll(bytes.data(), bytes.size(), ec)) << ec.message();

  FileMappingResult mapping = CreateFileMapping(out.Descriptor(), kPageReadOnly, 0, "");
  ASSERT_TRUE(mapping.handle);
  FileMappingView view = FileMappingView::Map(mapping.handle, kFileMapRead, nullptr);
  ASSERT_TRUE(view.Valid());
  struct Range {
    size_t offset, length;
  };
  for (const Range r :
       {Range{0, bytes.size()}, Range{1, 5}, Range{page + 3, page}, Range{2 * page, 10 * page},
        Range{bytes.size(), 1}, Range{100 * page, page}, Range{0, 0}}) {
    view.Prefetch(r.offset, r.length);
  }
  EXPECT_EQ(std::vector<uint8_t>(view.Data(), view.Data() + view.Length()), bytes);

  // Another program cuts the file short: the pages past its new end are
  // gone, and prefetching them must not fault the reader.
  ASSERT_EQ(::ftruncate(out.Descriptor(), 10), 0);
  view.Prefetch(0, view.Length());
  EXPECT_EQ(view.Data()[9], bytes[9]);

  FileMappingView().Prefetch(0, page);  // an empty view
}

}  // namespace
}  // namespace kestrova::platform
