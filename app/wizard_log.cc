// The diagnostic buttons "Pokaz log" and "Zapisz log": the install log shown
// over the pages (editable: what is typed there becomes part of the log) and
// saved where the user chooses.
#include <QPlainTextEdit>
#include <QStringList>

#include "app/folder_picker.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"

namespace kestrova::app {

void TForm1::Button1Click() {
  if (notice_) notice_->ShowModal();
  const bool shown = model_.ToggleLogView();
  if (shown) {
    QStringList lines;
    for (const std::string& line : run_.log.Lines()) {
      lines.append(QString::fromUtf8(line.data(), line.size()));
    }
    const QSignalBlocker quiet(memo4_);
    memo4_->setPlainText(lines.join(QChar('\n')));
  }
  Render();
}

void TForm1::SyncLogFromView() {
  std::vector<std::string> lines;
  for (const QString& line : memo4_->toPlainText().split(QChar('\n'))) {
    lines.push_back(line.toUtf8().toStdString());
  }
  run_.log.SetLines(std::move(lines));
}

void TForm1::Button3Click() {
  std::optional<std::string> target;
  if (pickLogFile) {
    target = pickLogFile();
  } else {
    // Saved within the machine, as the folder picker shows it: its drives
    // and Windows paths.
    FolderPicker dialog(steps_.DataDir(), "Kestrova_instalator.log", "Plit tekstowy (*.log)", this);
    if (std::optional<std::string> folder = dialog.Choose()) {
      std::string path = *folder;
      if (path.back() != '\\') path += '\\';
      target = platform::PathText(platform::HostPath(path + dialog.FileName()));
    }
  }
  if (target) SaveLog(*target);
}

void TForm1::SaveLog(const std::string& hostPath) {
  std::string content;
  for (const std::string& line : run_.log.Lines()) {
    content += platform::Utf8ToCp1250(line);
    content += "\r\n";
  }
  std::error_code error;
  platform::ReplaceFileWith(hostPath, content, error);
}

}  // namespace kestrova::app
