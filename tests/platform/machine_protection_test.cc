// Secrets protected for the machine: they open on the machine that
// protected them for the purpose they were protected for, and nowhere else;
// a changed byte is detected; the machine's key is made once, readable by
// its owner only, also when several threads protect at once.
#include "platform/machine_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchMachine;

const std::string kSecret = "Tq8!Lm3@Xw7#Rb2*Kf9^Zp4&Hn6%Vd1 zażółć";

fs::path KeyFile(const ScratchMachine& machine) { return machine.Root() / "protect/machine.key"; }

TEST(MachineProtectionTest, ASecretOpensForItsPurposeOnItsMachineOnly) {
  std::string blob;
  {
    ScratchMachine machine;
    std::optional<std::string> sealed = ProtectForMachine(kSecret, "HasloBazy");
    ASSERT_TRUE(sealed);
    blob = *sealed;
    EXPECT_EQ(blob.find(kSecret), std::string::npos) << "the secret is in the clear";
    EXPECT_EQ(UnprotectForMachine(blob, "HasloBazy"), kSecret);
    EXPECT_EQ(UnprotectForMachine(blob, "Haslo"), std::nullopt) << "another purpose";
    // The same secret protected twice gives other bytes (a nonce of its own).
    EXPECT_NE(ProtectForMachine(kSecret, "HasloBazy"), blob);
    EXPECT_EQ(UnprotectForMachine(ProtectForMachine("", "x").value(), "x"), std::string());

    struct stat info {};
    ASSERT_EQ(stat(KeyFile(machine).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
  }
  // Another machine has another key: the blob does not open there, and
  // unprotecting makes no key.
  ScratchMachine other;
  EXPECT_EQ(UnprotectForMachine(blob, "HasloBazy"), std::nullopt);
  EXPECT_FALSE(fs::exists(KeyFile(other)));
}

TEST(MachineProtectionTest, EveryChangedByteIsDetected) {
  ScratchMachine machine;
  const std::string blob = ProtectForMachine(kSecret, "HasloBazy").value();
  for (size_t i = 0; i < blob.size(); ++i) {
    std::string changed = blob;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    EXPECT_EQ(UnprotectForMachine(changed, "HasloBazy"), std::nullopt) << "byte " << i;
  }
  for (size_t length : {size_t{0}, size_t{5}, blob.size() - 1}) {
    EXPECT_EQ(UnprotectForMachine(blob.substr(0, length), "HasloBazy"), std::nullopt) << length;
  }
  EXPECT_EQ(UnprotectForMachine(blob + "x", "HasloBazy"), std::nullopt);
}

TEST(MachineProtectionTest, ADamagedKeyIsNeverReplaced) {
  ScratchMachine machine;
  const std::string blob = ProtectForMachine(kSecret, "HasloBazy").value();
  fs::resize_file(KeyFile(machine), 31);
  EXPECT_EQ(UnprotectForMachine(blob, "HasloBazy"), std::nullopt);
  EXPECT_EQ(ProtectForMachine(kSecret, "HasloBazy"), std::nullopt);
  EXPECT_EQ(fs::file_size(KeyFile(machine)), 31u);
}

TEST(MachineProtectionTest, ThreadsProtectingAtOnceShareOneKey) {
  ScratchMachine machine;
  std::vector<std::optional<std::string>> blobs(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < blobs.size(); ++i) {
    threads.emplace_back([&blobs, i] { blobs[i] = ProtectForMachine(kSecret, "HasloBazy"); });
  }
  for (std::thread& t : threads) t.join();
  for (const std::optional<std::string>& blob : blobs) {
    ASSERT_TRUE(blob);
    EXPECT_EQ(UnprotectForMachine(*blob, "HasloBazy"), kSecret);
  }
  // Nothing but the key is left in its folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(machine.Root() / "protect"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"machine.key"});
}

}  // namespace
}  // namespace kestrova::platform
