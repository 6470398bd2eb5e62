// The installation directory as typed on the directory page: completed with
// its final backslash, refused when it cannot be one.
#include "app/install_folder.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

const std::vector<std::string> kDrives = {"C:\\", "D:\\"};

TEST(InstallFolderTest, TheFinalBackslashIsAddedWhenLeftOut) {
  EXPECT_EQ(InstallFolderWithBackslash("C:\\Programy Łódź\\Kestrova Ząb"),
            "C:\\Programy Łódź\\Kestrova Ząb\\");
  EXPECT_EQ(InstallFolderWithBackslash("  D:\\Kestrova\\ "), "D:\\Kestrova\\");
  EXPECT_EQ(InstallFolderWithBackslash("D:\\Kestrova/"), "D:\\Kestrova\\");
  EXPECT_EQ(InstallFolderWithBackslash(""), "");
}

TEST(InstallFolderTest, WhatCannotBeAnInstallationDirectoryIsRefusedWithItsReason) {
  struct Case {
    const char* path;
    const char* reason;  // a part of the message; nullptr: accepted
  };
  const Case cases[] = {
      {"C:\\Program Files\\Norvik\\Kestrova\\", nullptr},
      {"d:\\Programy Łódź\\Kestrova Ząb\\", nullptr},
      {"D:\\", nullptr},
      {"", "Podaj katalog"},
      {"Programy\\", "literą dysku"},
      {"\\Programy\\", "literą dysku"},
      {"\\\\serwer\\udział\\", "literą dysku"},
      {"C:Programy\\", "literą dysku"},
      {"X:\\Kestrova\\", "Dysk X: nie istnieje"},
      {"C:\\Kes*trova\\", "nie może zawierać znaków"},
      {"C:\\Kestrova?\\", "nie może zawierać znaków"},
      {"C:\\a:b\\", "nie może zawierać znaków"},
      {"C:\\Kes\ttrova\\", "nie może zawierać znaków"},
      {"C:\\Kestrova.\\", "kropką ani spacją"},
      {"C:\\Programy\\\\Kestrova\\", "dwa ukośniki"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = InstallFolderProblem(c.path, kDrives);
    if (!c.reason) {
      EXPECT_FALSE(problem) << c.path << ": " << *problem;
    } else {
      ASSERT_TRUE(problem) << c.path;
      EXPECT_NE(problem->find(c.reason), std::string::npos) << c.path << ": " << *problem;
    }
  }
}

}  // namespace
}  // namespace kestrova::app
