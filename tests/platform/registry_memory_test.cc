// The in-memory registry's own features: the record of changes, a hive
// without write access and a broken hive.
#include <gtest/gtest.h>

#include "support/fakes/memory_registry.h"

namespace kestrova::platform {
namespace {

using Op = MemoryRegistry::Operation;

// Makes five calls and expects five entries in call order. An entry holds what was asked, not what
// it achieved: the value Missing and the tree .kvi were never written here, yet their deletions
// are recorded with refused false.
TEST(MemoryRegistryTest, RecordsEveryChangeAsAsked) {
  MemoryRegistry registry;
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                      RegistryValue::String("82"));
  registry.DeleteValue(RootKey::CurrentUser, "Software\\X", "Missing");
  registry.DeleteKeyTree(RootKey::ClassesRoot, ".kvi");
  registry.CreateKey(RootKey::CurrentUser, "Software\\Y");
  registry.DeleteKey(RootKey::CurrentUser, "Software\\Y");

  auto changes = registry.Changes();
  // An ASSERT, because the indexing up to changes[4] below would run past the end of a shorter
  // record.
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[0].operation, Op::WriteValue);
  EXPECT_EQ(changes[0].root, RootKey::LocalMachine);
  EXPECT_EQ(changes[0].key, "SOFTWARE\\Norvik\\Kestrova");
  EXPECT_EQ(changes[0].name, "Wersja");
  EXPECT_EQ(changes[0].value, RegistryValue::String("82"));
  EXPECT_EQ(changes[1].operation, Op::DeleteValue);
  EXPECT_EQ(changes[2].operation, Op::DeleteKeyTree);
  EXPECT_EQ(changes[2].root, RootKey::ClassesRoot);
  EXPECT_EQ(changes[3].operation, Op::CreateKey);
  EXPECT_EQ(changes[4].operation, Op::DeleteKey);
  for (const auto& change : changes) EXPECT_FALSE(change.refused);

  registry.ClearChanges();
  EXPECT_TRUE(registry.Changes().empty());
  // Clearing the record keeps the contents.
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja"),
            "82");
}

TEST(MemoryRegistryTest, ReadOnlyHiveRefusesChangesButReads) {
  MemoryRegistry registry;
  registry.Set(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja", "81");
  // Comes after the value is put in place, since Set itself throws once the hive is read-only.
  registry.SetWritable(RootKey::LocalMachine, false);

  EXPECT_FALSE(registry.CanWrite(RootKey::LocalMachine));
  EXPECT_FALSE(registry.CanWrite(RootKey::ClassesRoot));  // HKCR lies in the machine hive
  EXPECT_TRUE(registry.CanWrite(RootKey::CurrentUser));
  EXPECT_THROW(registry.Set(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja", "82"),
               RegistryError);
  // CurrentUser stays writable, but ClassesRoot follows the flag set for LocalMachine, so this
  // call throws although no flag was set for ClassesRoot itself.
  EXPECT_THROW(registry.DeleteKeyTree(RootKey::ClassesRoot, ".kvi"), RegistryError);
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja"),
            "81");
  registry.Set(RootKey::CurrentUser, "Software\\Norvik\\Kestrova", "Katalog", "C:\\");

  // Refused calls are recorded before they throw, and Set counts like any other change. The four
  // entries are the Set of 81, the refused Set of 82, the refused DeleteKeyTree and the Set of
  // Katalog.
  auto changes = registry.Changes();
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_FALSE(changes[0].refused);
  EXPECT_TRUE(changes[1].refused);
  EXPECT_TRUE(changes[2].refused);
  EXPECT_FALSE(changes[3].refused);
}

// A broken hive fails reads as well, where a read-only one refuses just the changes. The flag
// hides the contents without dropping them.
TEST(MemoryRegistryTest, BrokenHiveRaisesOnEveryAccessUntilMended) {
  MemoryRegistry registry;
  registry.Set(RootKey::CurrentUser, "Software\\A", "v", "1");
  registry.SetBroken(RootKey::CurrentUser, true);

  EXPECT_THROW(registry.KeyExists(RootKey::CurrentUser, "Software\\A"), RegistryError);
  EXPECT_THROW(registry.ReadValue(RootKey::CurrentUser, "Software\\A", "v"), RegistryError);
  EXPECT_THROW(registry.ValueNames(RootKey::CurrentUser, "Software\\A"), RegistryError);
  EXPECT_THROW(registry.Set(RootKey::CurrentUser, "Software\\A", "v", "2"), RegistryError);
  // CanWrite answers false here instead of throwing, unlike the calls above.
  EXPECT_FALSE(registry.CanWrite(RootKey::CurrentUser));
  EXPECT_NO_THROW(registry.KeyExists(RootKey::LocalMachine, "SOFTWARE"));  // the other hive

  registry.SetBroken(RootKey::CurrentUser, false);
  // Reading 1 proves two things: the contents outlived the break, and the failed Set of 2 left no
  // trace.
  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, "Software\\A", "v"), "1");
}

}  // namespace
}  // namespace kestrova::platform
