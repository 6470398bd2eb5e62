/*
 * Compares what FindResource returns with the source files read raw from disk. ReadSource supplies
 * the expected bytes, and the lookups show that letter case is ignored while the rest of the name
 * must match in full.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kestrova::platform {
namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The test program carries the resources named in tests/CMakeLists.txt.
TEST(ResourcesTest, BuiltInResourcesAreFoundByNameByteForByte) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"KVTEXT", "tests/platform/data/resource_text.txt"},
      {"kvbytes", "tests/platform/data/resource_bytes.bin"},  // any letter case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = ReadSource(c.file);
    // ReadSource returns an empty string for a file it cannot open, so a wrong path stops here.
    ASSERT_FALSE(expected.empty());
    auto bytes = FindResource(c.name);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(*bytes), expected);
  }
  EXPECT_EQ(FindResource("KVBYTES")->size(), 256u);  // every byte value, NUL included
}

TEST(ResourcesTest, AnUnknownNameIsNotFound) {
  EXPECT_FALSE(FindResource("SRVC").has_value());
  EXPECT_FALSE(FindResource("").has_value());
  // One letter short of KVTEXT: a prefix is no match.
  EXPECT_FALSE(FindResource("KVTEX").has_value());
}

}  // namespace
}  // namespace kestrova::platform
