// What every registry answers alike, run on the in-memory fake and on the
// hive files: letter case, order, HKEY_CLASSES_ROOT, key deletion rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/emulated/hive_registry.h"
#include "support/fakes/memory_registry.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// The folder goes unused here; the parameter exists so that the fixture can call both makers in
// the same way.
struct MemoryMaker {
  std::unique_ptr<Registry> Make(const fs::path&) { return std::make_unique<MemoryRegistry>(); }
};
struct HiveMaker {
  // The registry gets a path below the scratch folder that the fixture does not create itself.
  std::unique_ptr<Registry> Make(const fs::path& dir) {
    return std::make_unique<HiveRegistry>(dir / "registry");
  }
};

// Each test body below is built and run once for each maker. SetUp gives every run a fresh
// registry and folder, so no test may count on what another wrote.
template <typename Maker>
class RegistryContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv_registry_XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. A
    // failed ASSERT in SetUp also keeps the test body from running, so reg() is not called on a
    // null pointer.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    registry_ = Maker().Make(dir_);
  }
  void TearDown() override {
    // The registry is destroyed before its folder is removed, so its destructor does not run
    // against files that are already gone.
    registry_.reset();
    fs::remove_all(dir_);
  }
  // The fixture is a template, so test bodies have to write this->reg(); a bare reg() would not be
  // looked up in the dependent base class.
  Registry& reg() { return *registry_; }

  fs::path dir_;
  std::unique_ptr<Registry> registry_;
};

using Makers = ::testing::Types<MemoryMaker, HiveMaker>;
TYPED_TEST_SUITE(RegistryContractTest, Makers);

constexpr const char* kProduct = "SOFTWARE\\Norvik\\Kestrova";

TYPED_TEST(RegistryContractTest, ValuesAreWrittenReadAndReplaced) {
  Registry& r = this->reg();
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, kProduct));
  // A value asked for in a key that does not exist reads as nullopt, not as an error.
  EXPECT_EQ(r.ReadValue(RootKey::LocalMachine, kProduct, "Wersja"), std::nullopt);

  r.WriteValue(RootKey::LocalMachine, kProduct, "Wersja", RegistryValue::String("81"));
  r.WriteValue(RootKey::LocalMachine, kProduct, "Wersja", RegistryValue::String("82"));
  // The highest DWORD shows a value that passes through a signed or narrower number on its way.
  r.WriteValue(RootKey::LocalMachine, kProduct, "Licznik", RegistryValue::Dword(0xFFFFFFFFu));
  // The empty name stands for the key's default value.
  r.WriteValue(RootKey::LocalMachine, kProduct, "", RegistryValue::String("domyślna"));

  EXPECT_TRUE(r.KeyExists(RootKey::LocalMachine, "SOFTWARE\\Norvik"));  // parents made
  EXPECT_EQ(r.ReadValue(RootKey::LocalMachine, kProduct, "Wersja"), RegistryValue::String("82"));
  EXPECT_EQ(r.ReadValue(RootKey::LocalMachine, kProduct, "Licznik"),
            RegistryValue::Dword(0xFFFFFFFFu));
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, kProduct, ""), "domyślna");
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, kProduct, "Licznik"), std::nullopt);  // a DWORD
  // The hives are separate.
  EXPECT_FALSE(r.KeyExists(RootKey::CurrentUser, kProduct));
}

TYPED_TEST(RegistryContractTest, NamesIgnoreLetterCaseAndKeepTheirOwn) {
  Registry& r = this->reg();
  r.WriteValue(RootKey::CurrentUser, "Software\\Norvik\\Kestrova", "DirInfo",
               RegistryValue::String("Data"));
  r.WriteValue(RootKey::CurrentUser, "Software\\Łódź", "Żółw", RegistryValue::String("1"));

  EXPECT_TRUE(r.KeyExists(RootKey::CurrentUser, "SOFTWARE\\NORVIK\\kestrova"));
  EXPECT_EQ(ReadString(r, RootKey::CurrentUser, "software\\norvik\\KESTROVA", "dirinfo"), "Data");
  // The name was written as "Łódź" and is asked for as "łÓDŹ", so folding that covered ASCII
  // letters alone would miss it.
  EXPECT_EQ(ReadString(r, RootKey::CurrentUser, "SOFTWARE\\łÓDŹ", "żÓŁW"), "1");

  // A rewrite under another case keeps one value with its first name.
  r.WriteValue(RootKey::CurrentUser, "software\\norvik\\kestrova", "DIRINFO",
               RegistryValue::String("Info"));
  // The name comes from the first write and the data from the second: "DirInfo" now holds "Info".
  EXPECT_EQ(r.ValueNames(RootKey::CurrentUser, "Software\\Norvik\\Kestrova"),
            std::vector<std::string>{"DirInfo"});
  EXPECT_EQ(ReadString(r, RootKey::CurrentUser, "Software\\Norvik\\Kestrova", "DirInfo"), "Info");
  // Letters beyond ASCII sort by their code point, as on Windows.
  EXPECT_EQ(r.SubkeyNames(RootKey::CurrentUser, "software"),
            (std::vector<std::string>{"Norvik", "Łódź"}));
}

TYPED_TEST(RegistryContractTest, ListsAreSortedWithoutRegardToCase) {
  Registry& r = this->reg();
  for (const char* name : {"beta", "Alpha", "gamma", "Delta"}) {
    r.WriteValue(RootKey::CurrentUser, "Software\\T", name, RegistryValue::String(name));
    r.CreateKey(RootKey::CurrentUser, std::string("Software\\T\\") + name);
  }
  // Plain byte order would give Alpha, Delta, beta, gamma, since ASCII capitals come before small
  // letters. This list therefore tells the two orders apart.
  std::vector<std::string> sorted{"Alpha", "beta", "Delta", "gamma"};
  EXPECT_EQ(r.ValueNames(RootKey::CurrentUser, "Software\\T"), sorted);
  EXPECT_EQ(r.SubkeyNames(RootKey::CurrentUser, "Software\\T"), sorted);
  // Listing a missing key gives an empty list, so callers cannot tell it from an empty key without
  // KeyExists.
  EXPECT_TRUE(r.ValueNames(RootKey::CurrentUser, "Software\\Missing").empty());
  EXPECT_TRUE(r.SubkeyNames(RootKey::CurrentUser, "Software\\Missing").empty());
}

TYPED_TEST(RegistryContractTest, KeyPathsIgnoreOuterAndDoubledSeparators) {
  Registry& r = this->reg();
  r.WriteValue(RootKey::LocalMachine, "\\SOFTWARE\\Norvik\\Kestrova\\", "PE",
               RegistryValue::String("0"));
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, "SOFTWARE\\\\Norvik\\Kestrova", "PE"), "0");
}

TYPED_TEST(RegistryContractTest, ClassesRootIsTheMachineClassesKey) {
  Registry& r = this->reg();
  r.WriteValue(RootKey::ClassesRoot, ".kvi", "", RegistryValue::String("Kestrova_Portfel"));
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, "SOFTWARE\\Classes\\.kvi", ""),
            "Kestrova_Portfel");
  // The other direction: a write through the machine key, in another letter case, is seen through
  // HKEY_CLASSES_ROOT.
  r.WriteValue(RootKey::LocalMachine, "Software\\classes\\.kvs", "", RegistryValue::String("S"));
  EXPECT_EQ(ReadString(r, RootKey::ClassesRoot, ".KVS", ""), "S");
  EXPECT_EQ(r.SubkeyNames(RootKey::ClassesRoot, ""), (std::vector<std::string>{".kvi", ".kvs"}));
  EXPECT_TRUE(r.DeleteKeyTree(RootKey::ClassesRoot, ".kvi"));
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, "SOFTWARE\\Classes\\.kvi"));
  // HKEY_CLASSES_ROOT itself is not deleted with an empty key path.
  EXPECT_FALSE(r.DeleteKeyTree(RootKey::ClassesRoot, ""));
  // The refused deletion must also leave the contents alone, not just answer false.
  EXPECT_TRUE(r.KeyExists(RootKey::LocalMachine, "SOFTWARE\\Classes\\.kvs"));
}

TYPED_TEST(RegistryContractTest, DeletingValuesAndKeys) {
  Registry& r = this->reg();
  const std::string app = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova";
  r.WriteValue(RootKey::LocalMachine, app, "DisplayName", RegistryValue::String("Kestrova PRO"));
  // One write makes both Sub and Deeper, which gives the key the subkeys that DeleteKey has to
  // refuse.
  r.WriteValue(RootKey::LocalMachine, app + "\\Sub\\Deeper", "x", RegistryValue::Dword(1));

  EXPECT_TRUE(r.DeleteValue(RootKey::LocalMachine, app, "displayname"));
  // The value went under its other spelling just above, so a second deletion finds nothing and
  // says so.
  EXPECT_FALSE(r.DeleteValue(RootKey::LocalMachine, app, "DisplayName"));
  EXPECT_FALSE(r.DeleteValue(RootKey::LocalMachine, app + "\\Missing", "x"));

  // A key with subkeys is not deleted alone; a leaf is.
  EXPECT_FALSE(r.DeleteKey(RootKey::LocalMachine, app));
  EXPECT_TRUE(r.DeleteKey(RootKey::LocalMachine, app + "\\Sub\\Deeper"));
  EXPECT_FALSE(r.DeleteKey(RootKey::LocalMachine, app + "\\Sub\\Deeper"));
  // Sub survived the deletion of its leaf. A new leaf makes the tree two levels deep again for
  // DeleteKeyTree.
  r.CreateKey(RootKey::LocalMachine, app + "\\Sub\\Again");

  EXPECT_TRUE(r.DeleteKeyTree(RootKey::LocalMachine, app));
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, app));
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, app + "\\Sub"));
  // Deleting a tree stops at the key named; its parent stays even when it has no subkeys left.
  EXPECT_TRUE(r.KeyExists(RootKey::LocalMachine,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  EXPECT_FALSE(r.DeleteKeyTree(RootKey::LocalMachine, app));
  // An empty path names the root itself, which cannot be deleted.
  EXPECT_FALSE(r.DeleteKey(RootKey::LocalMachine, ""));
}

}  // namespace
}  // namespace kestrova::platform
