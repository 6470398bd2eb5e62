#include "app/qt_user_interaction.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <thread>

#include "qt_test_application.h"

namespace kestrova::app {
namespace {

TEST(QtUserInteractionTest, ABoxAskedByAnotherThreadIsShownByTheMainThread) {
  testing_support::TestApplication();
  QtUserInteraction boxes;
  const auto mainId = std::this_thread::get_id();
  std::thread::id shownOn;
  QString caption, text;
  QStringList buttons;
  // The main thread answers the box it shows with its first button ("Tak").
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    // The timer fires every 5 ms and finds nothing until the box is open, so the test need not
    // know when that happens.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownOn = std::this_thread::get_id();
    caption = box->windowTitle();
    text = box->text();
    // The captions are collected before the click, because clicking closes the box.
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == "Tak") button->click();
    }
  });
  answer.start(5);

  bool answered = false;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answered = boxes.AskYesNo("Kestrova PRO", "Odinstalować\rprogram?", "Tak", "Nie");
    done = true;
  });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // never hang
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  answer.stop();
  EXPECT_TRUE(answered);
  EXPECT_EQ(shownOn, mainId);
  EXPECT_EQ(caption, "Kestrova PRO");
  EXPECT_EQ(text, QString::fromUtf8("Odinstalować\nprogram?"));
  // The order of the buttons in a box depends on the platform's style, so they are sorted before
  // the comparison.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Nie", "Tak"}));
}

TEST(QtUserInteractionTest, BoxTextTurnsCarriageReturnsIntoLineBreaks) {
  EXPECT_EQ(BoxText("a\rb"), "a\nb");
  // The pair must give one line break, not two.
  EXPECT_EQ(BoxText("a\r\nb"), "a\nb");
  EXPECT_EQ(BoxText("ab"), "ab");
}

}  // namespace
}  // namespace kestrova::app

#include "app/event_pump.h"

namespace kestrova::app {
namespace {

TEST(QtEventPumpTest, AWaitingRequestLetsTheWindowHandleItsEvents) {
  testing_support::TestApplication();
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  std::function<void()> runPump;
  {
    ScopedQtEventPump pump(runPump);
    ASSERT_TRUE(runPump);
    runPump();
    EXPECT_TRUE(handled);
  }
  // At its end the run has no pump again: the request layer runs nothing.
  EXPECT_FALSE(runPump);
}

}  // namespace
}  // namespace kestrova::app
