#include "app/qt_user_interaction.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/qt_text.h"

namespace kestrova::app {

std::string BoxText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skipping the line feed of a pair keeps it one line break: "a\r\nb" and "a\rb" both become
      // "a\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void QtUserInteraction::ShowMessage(platform::MessageKind kind, const std::string& caption,
                                    const std::string& text) {
  mainThread_.RunAndWait([&] {
    QMessageBox box(
        kind == platform::MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
        Text(caption), Text(BoxText(text)), QMessageBox::Ok);
    // The text can be selected and copied (a folder, a cause to pass on).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
  });
}

bool QtUserInteraction::AskYesNo(const std::string& caption, const std::string& text,
                                 const std::string& yes, const std::string& no) {
  bool answer = false;
  mainThread_.RunAndWait([&] {
    QMessageBox box(QMessageBox::Critical, Text(caption), Text(BoxText(text)));
    QPushButton* tak = box.addButton(Text(yes), QMessageBox::YesRole);
    box.addButton(Text(no), QMessageBox::NoRole);
    box.exec();
    // Only a click on the Yes button gives true. The button belongs to the box, so the comparison
    // is made before the box is destroyed.
    answer = box.clickedButton() == tak;
  });
  return answer;
}

void QtUserInteraction::ShowNotice(const std::string&) {}

}  // namespace kestrova::app
