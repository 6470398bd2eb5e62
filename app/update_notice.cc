#include "app/update_notice.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/fonts.h"
#include "app/gradient.h"
#include "app/pictures.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

namespace {

struct NoticeLine {
  const char* name;
  int x, y;
  const char* text;
};

// Positions are in dialog pixels. The lines stand 31 pixels apart from y 96 to 220, and the
// changes are indented from x 11 to 27.
constexpr NoticeLine kLines[] = {
    {"Label1", 11, 96, "Aktualizacja programu Kestrova PRO zakończona pomyślnie."},
    {"Label2", 11, 127, "Zmiany:"},
    {"Label3", 27, 158, "Dodano opłaty administracyjne w portfelach"},
    {"Label4", 27, 189, "Dodano opłaty za zarządzanie w portfelach"},
    {"Label6", 27, 220, "Nowy, znacznie szybszy aktualizator danych"},
};

}  // namespace

TfrmUpdate::TfrmUpdate(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmUpdate"));
  setWindowTitle(QStringLiteral("Aktualizacja"));
  setFixedSize(676, 351);
  setModal(true);

  auto* image4 = new QLabel(this);
  image4->setObjectName(QStringLiteral("Image4"));
  image4->setPixmap(HeaderPicture());
  image4->setGeometry(8, 8, 506, 67);
  for (const NoticeLine& line : kLines) {
    auto* label = new QLabel(QString::fromUtf8(line.text), this);
    label->setObjectName(QString::fromLatin1(line.name));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setFont(Tahoma(21));
    label->adjustSize();
    label->move(line.x, line.y);
  }
  auto* label7 = new QLabel(
      QString::fromUtf8("UWAGA, program uruchamiamy nową ikoną, taką jak obrazku:"), this);
  label7->setObjectName(QStringLiteral("Label7"));
  label7->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  label7->setFont(Tahoma(16, true));
  label7->adjustSize();
  label7->move(27, 282);
  auto* image1 = new QLabel(this);
  image1->setObjectName(QStringLiteral("Image1"));
  image1->setPixmap(NewIconPicture());
  image1->setGeometry(544, 185, 124, 116);
  auto* closeButton = new QPushButton(QStringLiteral("Zamknij"), this);
  closeButton->setObjectName(QStringLiteral("Button1"));
  closeButton->setGeometry(578, 318, 75, 25);
  connect(closeButton, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TfrmUpdate::ShowModal() {
  // Counted before the early return, so Showings() also rises when an assumed answer keeps the
  // dialog from opening.
  ++showings_;
  if (platform::AssumedAnswerFromEnvironment() >= 0) return;
  // Blocks in a nested event loop until the dialog is closed.
  exec();
}

void TfrmUpdate::Button1Click() { accept(); }

void TfrmUpdate::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activateWindow();
  raise();
}

// The labels have transparent backgrounds, so this gradient shows behind their white text.
void TfrmUpdate::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintGradient(painter, width(), height());
}

}  // namespace kestrova::app
