#include "app/agreement_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <cmath>

#include "app/agreement_text.h"
#include "app/fonts.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

namespace {

constexpr int kScrollRange = 1500;

}  // namespace

TForm2::TForm2(RunState& state, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Umowa Licencyjna."));
  setFixedSize(794, 576);
  setModal(true);

  auto* panel3 = new QLabel(QString::fromUtf8("Proszę przeczytać Umowę Licencyjną"), this);
  panel3->setObjectName(QStringLiteral("Panel3"));
  panel3->setGeometry(0, 0, 794, 41);
  panel3->setAlignment(Qt::AlignCenter);
  panel3->setFont(Verdana(16));
  panel3->setFrameShape(QFrame::Panel);
  panel3->setFrameShadow(QFrame::Raised);

  html_ = new QTextBrowser(this);
  html_->setObjectName(QStringLiteral("HTMLCredit1"));
  html_->setGeometry(0, 41, 777, 459);
  html_->setFont(Verdana(11));
  html_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  html_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  html_->setHtml(QString::fromStdString(AgreementFragment()));

  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QStringLiteral("ScrollBar1"));
  scroll_->setGeometry(777, 41, 17, 459);
  scroll_->setRange(0, kScrollRange);
  scroll_->setPageStep(0);
  scroll_->setSingleStep(10);

  auto* bottom = new QFrame(this);
  bottom->setObjectName(QStringLiteral("Panel2"));
  bottom->setGeometry(0, 500, 794, 76);
  auto* group = new QGroupBox(QString::fromUtf8("Powyższe warunki umowy:"), bottom);
  group->setObjectName(QStringLiteral("GroupBox1"));
  group->setGeometry(288, 12, 185, 57);
  accept_ = new QRadioButton(QString::fromUtf8("Akceptuję"), group);
  accept_->setObjectName(QStringLiteral("Accept"));
  accept_->move(16, 16);
  accept_->adjustSize();
  refuse_ = new QRadioButton(QString::fromUtf8("Nie Akceptuję !!!"), group);
  refuse_->setObjectName(QStringLiteral("RadioButton2"));
  refuse_->move(16, 32);
  refuse_->adjustSize();
  refuse_->setChecked(true);
  nextButton_ = new QPushButton(QStringLiteral("Dalej >>>"), bottom);
  nextButton_->setObjectName(QStringLiteral("Button1"));
  nextButton_->setGeometry(702, 43, 75, 25);
  nextButton_->setEnabled(false);
  cancelButton_ = new QPushButton(QStringLiteral("Anuluj"), bottom);
  cancelButton_->setObjectName(QStringLiteral("Button2"));
  cancelButton_->setGeometry(8, 43, 75, 25);

  connect(accept_, &QRadioButton::clicked, this, [this] { AcceptClick(); });
  connect(refuse_, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int at) { ScrollBar1Change(at); });
  // The text scrolled by keys or the wheel moves the bar beside it too.
  connect(html_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int at) {
    const int maximum = html_->verticalScrollBar()->maximum();
    const QSignalBlocker quiet(scroll_);
    scroll_->setValue(maximum > 0 ? static_cast<int>(std::lround(static_cast<double>(at) *
                                                                 kScrollRange / maximum))
                                  : 0);
  });
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activateWindow();
  raise();
  html_->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm2::ShowModal() {
  switch (platform::AssumedAnswerFromEnvironment()) {
    case 1:
      // Button1Click returns at once unless accept_ is checked, so the selection comes first.
      accept_->setChecked(true);
      AcceptClick();
      Button1Click();
      return;
    case 0:
      Button2Click();
      return;
    default:
      exec();
  }
}

void TForm2::AcceptClick() { nextButton_->setEnabled(true); }

void TForm2::RadioButton2Click() { nextButton_->setEnabled(false); }

void TForm2::Button1Click() {
  if (!accept_->isChecked()) return;
  state_.AgreementAccepted = true;
  accept();
}

void TForm2::Button2Click() { reject(); }

void TForm2::ScrollBar1Change(int position) {
  // The bar's 0 .. 1500 spans the whole text, whatever its length.
  QScrollBar* view = html_->verticalScrollBar();
  // The new view position comes back through the handler on the hidden bar, which sets scroll_ to
  // the matching value. With a maximum of 100, bar 10 moves the view from 0 to 1, and the bar then
  // settles at 15.
  view->setValue(static_cast<int>(
      std::lround(static_cast<double>(position) * view->maximum() / kScrollRange)));
}

}  // namespace kestrova::app
