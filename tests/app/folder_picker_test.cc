// The folder picker of the directory page: the machine's drives as roots,
// their folders below, opened at the current choice, a Windows path back,
// and nothing outside the machine.
#include "app/folder_picker.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <set>
#include <string>

#include "qt_test_application.h"
#include "support/scratch_machine.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;

// Every path the picker offers, its folders looked into down to DEPTH.
void Offered(QTreeWidgetItem* item, int depth, std::set<std::string>& paths) {
  paths.insert(FolderPicker::PathOf(item));
  if (depth == 0) return;
  item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) Offered(item->child(i), depth - 1, paths);
}

TEST(FolderPickerTest, OffersTheMachinesDrivesAndTheirFoldersOnlyAndOpensAtTheChoice) {
  testing_support::TestApplication();
  testing_support::ScratchMachine machine;
  fs::create_directories(machine.Host("C:\\Program Files\\Programy"));
  fs::create_directories(machine.Root() / "drive_d" / "Dane");
  // A link inside the machine that leads out of it is no folder to offer.
  fs::create_directory_symlink("/", machine.Host("C:\\Program Files") / "na-zewnatrz");

  FolderPicker picker("C:\\Program Files\\Norvik\\Kestrova\\");
  auto* tree = picker.findChild<QTreeWidget*>("Folders");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "C:\\");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "D:\\");
  // Opened at the deepest folder of the choice that exists.
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(FolderPicker::PathOf(tree->currentItem()), "C:\\Program Files");
  // Nothing is preselected: "Wybierz" waits for the person's choice.
  EXPECT_TRUE(tree->selectedItems().isEmpty());
  auto* box = picker.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->button(QDialogButtonBox::Ok)->isEnabled());
  tree->setCurrentItem(tree->topLevelItem(1));
  EXPECT_TRUE(box->button(QDialogButtonBox::Ok)->isEnabled());

  std::set<std::string> paths;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) Offered(tree->topLevelItem(i), 3, paths);
  EXPECT_TRUE(paths.count("C:\\Program Files\\Programy"));
  EXPECT_TRUE(paths.count("D:\\Dane"));
  for (const std::string& path : paths) {
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_EQ(path.find("na-zewnatrz"), std::string::npos) << path;
  }
}

TEST(FolderPickerTest, SavingTheLogOffersTheMachinesFoldersAndAFileName) {
  testing_support::TestApplication();
  testing_support::ScratchMachine machine;
  fs::create_directories(machine.Host("C:\\ProgramData\\Kestrova\\Log"));
  FolderPicker picker("C:\\ProgramData\\Kestrova\\", "Kestrova_instalator.log",
                      "Plit tekstowy (*.log)");
  EXPECT_EQ(picker.windowTitle(), "Zapisz log");
  auto* tree = picker.findChild<QTreeWidget*>("Folders");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "C:\\");
  // The folder it opened at is the one to save in, until another is chosen.
  ASSERT_EQ(tree->selectedItems().size(), 1);
  EXPECT_EQ(FolderPicker::PathOf(tree->selectedItems().front()), "C:\\ProgramData\\Kestrova");
  auto* box = picker.findChild<QDialogButtonBox*>();
  QPushButton* saveButton = box->button(QDialogButtonBox::Ok);
  EXPECT_EQ(saveButton->text(), "Zapisz");
  EXPECT_TRUE(saveButton->isEnabled());
  auto* name = picker.findChild<QLineEdit*>("FileName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(picker.FileName(), "Kestrova_instalator.log");
  name->setText("moj log");
  EXPECT_EQ(picker.FileName(), "moj log.log");
  for (const char* refused : {"", "a\\b", "a/b", "a:b", "log?", "log."}) {
    name->setText(refused);
    EXPECT_FALSE(saveButton->isEnabled()) << refused;
  }
}

}  // namespace
}  // namespace kestrova::app
