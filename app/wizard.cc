#include "app/wizard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/fonts.h"
#include "app/gradient.h"
#include "app/pictures.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "net/download_progress.h"

namespace kestrova::app {

namespace {

constexpr const char* kLabelStyle = "color: white; background: transparent;";
constexpr const char* kGlowStyle =
    "QPushButton { color: white; border: 1px solid #8fb8ff; border-radius: 4px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5d8fe8, stop:0.5 #2a5bc0,"
    " stop:1 #1d3f8c); }"
    "QPushButton:hover { border-color: #ffffff; }"
    "QPushButton:disabled { color: #b0b8c8; background: #4a5a7a; }";

}  // namespace

std::string InstallDirForPickedFolder(const std::string& picked) {
  if (!picked.empty() && picked.back() == '\\') return picked + "Kestrova\\";
  return picked + "\\Kestrova\\";
}

TForm1::TForm1(InstallationSteps& steps, RunContext& run, QWidget* parent)
    // No caption buttons; the window manager's close (Alt+F4) still comes
    // to closeEvent, which decides what it does on each page.
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      steps_(steps),
      run_(run) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Setup"));
  setFixedSize(kClientWidth, kClientHeight);
  BuildControls();
  BuildKeyboard();
  // The window sees every key before its controls (Ctrl+Alt+T, Enter).
  qApp->installEventFilter(this);
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  delete downloads_;
  delete groups_;
}

void TForm1::SetDialogs(TForm2* agreement, TfrmUpdate* notice) {
  agreement_ = agreement;
  notice_ = notice;
}

QLabel* TForm1::MakeLabel(const char* name, const QString& text, int x, int y, bool bold,
                          bool italic) {
  auto* label = new QLabel(text, surface_);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(kLabelStyle);
  label->setFont(Tahoma(12, bold, italic));
  label->adjustSize();
  label->move(x, y);
  return label;
}

QCheckBox* TForm1::MakeTick(const char* name, int x, int y, int w, int h, bool ticked) {
  auto* tick = new QCheckBox(surface_);
  tick->setObjectName(QString::fromLatin1(name));
  tick->setGeometry(x, y, w, h);
  tick->setChecked(ticked);
  return tick;
}

QPushButton* TForm1::MakeButton(const char* name, const QString& text, int x, int y, bool glow) {
  auto* button = new QPushButton(text, surface_);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(x, y, 75, 25);
  button->setFont(Tahoma(11));
  if (glow) button->setStyleSheet(kGlowStyle);
  return button;
}

QTreeWidget* TForm1::MakeList(const char* name) {
  auto* list = new QTreeWidget(surface_);
  list->setObjectName(QString::fromLatin1(name));
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setIconSize(QSize(16, 16));
  list->setFont(Tahoma(11));
  list->hide();
  return list;
}

void TForm1::BuildControls() {
  surface_ = new QWidget(this);
  surface_->setObjectName(QStringLiteral("surface"));
  surface_->setGeometry(0, 0, kSurfaceWidth, kSurfaceHeight);
  surface_->setAttribute(Qt::WA_TranslucentBackground);

  auto* image1 = new QLabel(surface_);
  image1->setObjectName(QStringLiteral("Image1"));
  image1->setPixmap(SidePicture());
  image1->setGeometry(8, 8, 81, 258);
  auto* image4 = new QLabel(surface_);
  image4->setObjectName(QStringLiteral("Image4"));
  image4->setPixmap(HeaderPicture());
  image4->setGeometry(95, 8, 506, 67);

  cbAdv_ = MakeTick("cbAdv", 206, 217, 15, 15, false);
  label1_ = MakeLabel("Label1", QStringLiteral("Instalacja zaawansowana"), 227, 217);
  exitButton_ = MakeButton("ExitButton", QStringLiteral("zamknij"), 7, 271, true);
  installButon_ = MakeButton("InstallButon", QStringLiteral("instaluj >>>"), 526, 271, true);

  lblPobieram_ = MakeLabel("lblPobieram", QStringLiteral("pobieram plik"), 95, 228, false, true);
  lblPobieram_->setGeometry(95, 228, 401, 14);
  lblPobieram_->hide();
  progress_ = new QProgressBar(surface_);
  progress_->setObjectName(QStringLiteral("Progress"));
  progress_->setGeometry(95, 247, 506, 18);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->hide();
  button1_ = MakeButton("Button1", QStringLiteral("Pokaz log"), 88, 272, false);
  button1_->hide();
  button3_ = MakeButton("Button3", QStringLiteral("Zapisz log"), 169, 271, false);
  button3_->hide();

  // Page 2: shortcuts and the installation directory.
  directoryGroup_.push_back(
      MakeLabel("Label24", QString::fromUtf8("Umieść ikony skrótów"), 126, 313, true));
  cbpulpit_ = MakeTick("cbpulpit", 142, 333, 14, 17, true);
  directoryGroup_.push_back(cbpulpit_);
  directoryGroup_.push_back(MakeLabel("Label21", QStringLiteral("na pulpicie"), 176, 334));
  cbstart_ = MakeTick("cbstart", 142, 349, 14, 17, true);
  directoryGroup_.push_back(cbstart_);
  directoryGroup_.push_back(MakeLabel("Label22", QStringLiteral("w menu start"), 176, 351));
  cbfast_ = MakeTick("cbfast", 142, 365, 14, 17, true);
  directoryGroup_.push_back(cbfast_);
  directoryGroup_.push_back(
      MakeLabel("Label23", QStringLiteral("na pasku szybkiego uruchamiania"), 176, 368));
  directoryGroup_.push_back(
      MakeLabel("Label19", QStringLiteral("Katalog instalacji programu"), 126, 387, true));
  katalogExe_ = new QLineEdit(surface_);
  katalogExe_->setObjectName(QStringLiteral("KatalogEXE"));
  katalogExe_->setGeometry(142, 407, 321, 21);
  katalogExe_->setFont(Tahoma(12));
  directoryGroup_.push_back(katalogExe_);
  auto* image3 = new QPushButton(surface_);
  image3->setObjectName(QStringLiteral("Image3"));
  image3->setGeometry(469, 411, 18, 18);
  image3->setIcon(QIcon(FolderPicture()));
  image3->setIconSize(QSize(18, 18));
  image3->setFlat(true);
  image3->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  image3->setCursor(Qt::PointingHandCursor);
  directoryGroup_.push_back(image3);

  // Page 3: connection settings.
  connectionGroup_.push_back(
      MakeLabel("Label27", QString::fromUtf8("Ustawienia połączenia"), 126, 441, true));
  cbProxy_ = MakeTick("cbProxy", 142, 461, 14, 17, false);
  connectionGroup_.push_back(cbProxy_);
  connectionGroup_.push_back(
      MakeLabel("Label26", QStringLiteral("korzystam z serwera proxy"), 176, 462));
  connectionGroup_.push_back(MakeLabel("Label28", QStringLiteral("Adres :"), 126, 485));
  edtProxy_ = new QLineEdit(surface_);
  edtProxy_->setObjectName(QStringLiteral("edtProxy"));
  edtProxy_->setGeometry(171, 482, 287, 23);
  connectionGroup_.push_back(edtProxy_);
  connectionGroup_.push_back(MakeLabel("Label29", QStringLiteral("Port :"), 126, 514));
  edtPort_ = new QLineEdit(surface_);
  edtPort_->setObjectName(QStringLiteral("edtPort"));
  edtPort_->setGeometry(171, 511, 287, 23);
  connectionGroup_.push_back(edtPort_);
  for (QLineEdit* edit : {edtProxy_, edtPort_}) {
    edit->setFont(Tahoma(12));
    edit->setEnabled(false);
    edit->setStyleSheet(kEditDisabled);
    edit->setToolTip(QStringLiteral("Pole wymagane do instalacji"));
  }

  wstecz1_ = MakeButton("wstecz1", QStringLiteral("<<< wstecz"), 445, 309, false);
  wstecz2_ = MakeButton("wstecz2", QStringLiteral("<<< wstecz"), 444, 340, false);
  dalej1_ = MakeButton("Dalej1", QStringLiteral("dalej >>>"), 526, 309, false);
  dalej2_ = MakeButton("Dalej2", QStringLiteral("dalej >>>"), 525, 340, false);
  dalej3_ = MakeButton("Dalej3", QStringLiteral("dalej >>>"), 526, 371, false);
  for (QPushButton* nextButton : {dalej1_, dalej2_, dalej3_}) {
    nextButton->hide();
    nextButton->setEnabled(false);
  }
  dalej4_ = MakeButton("Dalej4", QStringLiteral("zamknij"), 526, 402, false);

  listaInwestycji_ = MakeList("ListaInwestycji");
  listaInwestycji_->setColumnCount(2);
  listaInwestycji_->setHeaderLabels(
      {QString(),
       QString::fromUtf8("Dane do aktualizacji [kliknij tutaj aby zaznaczyć wszystko]")});
  listaInwestycji_->header()->setMinimumSectionSize(21);
  listaInwestycji_->header()->setStretchLastSection(false);
  listaInwestycji_->setColumnWidth(0, 22);
  listaInwestycji_->setColumnWidth(1, 309);
  listaInwestycji_->header()->setSectionsClickable(true);
  listaInwestycji_->setContextMenuPolicy(Qt::CustomContextMenu);
  pobieram_ = MakeList("Pobieram");
  pobieram_->setColumnCount(2);
  pobieram_->setHeaderLabels({QStringLiteral("Pobieram pliki"), QStringLiteral("Status")});
  pobieram_->header()->setStretchLastSection(false);
  pobieram_->setColumnWidth(0, 200);
  pobieram_->setColumnWidth(1, 100);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* tickAll = popup_->addAction(QIcon(ImageListPicture(net::kIconDone)),
                                       QStringLiteral("Zaznacz wszystko"));
  tickAll->setObjectName(QStringLiteral("Zaznaczwszystko1"));
  QAction* untickAll = popup_->addAction(QIcon(ImageListPicture(net::kIconUnticked)),
                                         QStringLiteral("Odznacz wszystko"));
  untickAll->setObjectName(QStringLiteral("Odznaczwszystko1"));

  // The finish page.
  lbl1_ = MakeLabel("lbl1", QString::fromUtf8("Instalacja zakończona pomyślnie."), 102, 548, true);
  lbl2_ = MakeLabel(
      "lbl2", QString::fromUtf8("Uwaga, program wymaga połączenia z internetem, w związku z tym,"),
      102, 574, true);
  lbl3_ = MakeLabel(
      "lbl3", QString::fromUtf8("prosimy zadbać o odpowiednią konfigurację zapory internetowej."),
      102, 600, true);
  lbl4_ = MakeLabel("lbl4", QString::fromUtf8("Dziękujemy za instalację programu Kestrova."), 102,
                    640, true);
  cbRun_ = MakeTick("cbRun", 108, 692, 14, 17, true);
  QLabel* lblRun =
      MakeLabel("lblRun", QStringLiteral("uruchom program Kestrova PRO"), 142, 692, false, true);
  lblRun->setGeometry(142, 692, 220, 14);
  // What did not arrive, named under the thanks (empty and hidden otherwise).
  lblBraki_ = MakeLabel("lblBraki", QString(), 102, 662, true);
  lblBraki_->setStyleSheet(QStringLiteral("color: #ffff80; background: transparent;"));
  lblBraki_->setWordWrap(true);
  lblBraki_->setGeometry(102, 662, 490, 30);
  lblBraki_->hide();
  finishGroup_ = {lbl1_, lbl2_, lbl3_, lbl4_, cbRun_, lblRun, lblBraki_};

  // The install log view, shown over the pages by "Pokaz log".
  memo4_ = new QPlainTextEdit(this);
  memo4_->setObjectName(QStringLiteral("Memo4"));
  memo4_->hide();

  prg_ = new QTimer(this);
  prg_->setObjectName(QStringLiteral("prg"));
  prg_->setInterval(1000);
  timerPobierz_ = new QTimer(this);
  timerPobierz_->setObjectName(QStringLiteral("TimerPobierz"));
  timerPobierz_->setInterval(50);
  tmrdelay_ = new QTimer(this);
  tmrdelay_->setObjectName(QStringLiteral("tmrdelay"));
  tmrdelay_->setInterval(FinishDelayMs());
  tHide_ = new QTimer(this);
  tHide_->setObjectName(QStringLiteral("THide"));
  tHide_->setInterval(100);
  prg_->start();

  downloads_ = new QtDownloadProgress(pobieram_, lblPobieram_, progress_, timerPobierz_);
  groups_ = new QtGroupList(listaInwestycji_);

  connect(exitButton_, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
  connect(installButon_, &QPushButton::clicked, this, [this] { InstallButonClick(); });
  connect(dalej1_, &QPushButton::clicked, this, [this] { Dalej1Click(); });
  connect(dalej2_, &QPushButton::clicked, this, [this] { Dalej2Click(); });
  connect(dalej3_, &QPushButton::clicked, this, [this] { Dalej3Click(); });
  connect(dalej4_, &QPushButton::clicked, this, [this] { Dalej4Click(); });
  connect(wstecz1_, &QPushButton::clicked, this, [this] { wstecz1Click(); });
  connect(wstecz2_, &QPushButton::clicked, this, [this] { wstecz2Click(); });
  connect(image3, &QPushButton::clicked, this, [this] { Image3Click(); });
  connect(cbProxy_, &QCheckBox::toggled, this, [this] { cbProxyClick(); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(listaInwestycji_, &QTreeWidget::itemClicked, this, [this] { ListaInwestycjiClick(); });
  connect(listaInwestycji_->header(), &QHeaderView::sectionClicked, this,
          [this] { ListaInwestycjiColumnClick(); });
  connect(listaInwestycji_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    popup_->popup(listaInwestycji_->viewport()->mapToGlobal(at));
  });
  connect(tickAll, &QAction::triggered, this, [this] { Zaznaczwszystko1Click(); });
  connect(untickAll, &QAction::triggered, this, [this] { Odznaczwszystko1Click(); });
  connect(prg_, &QTimer::timeout, this, [this] { prgTimer(); });
  connect(timerPobierz_, &QTimer::timeout, this, [this] { TimerPobierzTimer(); });
  connect(tmrdelay_, &QTimer::timeout, this, [this] { tmrdelayTimer(); });
  connect(tHide_, &QTimer::timeout, this, [this] { THideTimer(); });
  connect(memo4_, &QPlainTextEdit::textChanged, this, [this] { SyncLogFromView(); });
}

QWidget* TForm1::Control(const char* name) const {
  return findChild<QWidget*>(QString::fromLatin1(name));
}

bool TForm1::InView(const char* name) const { return InView(Control(name)); }

bool TForm1::InView(const QWidget* control) const {
  if (!control || control->isHidden()) return false;
  // An emptied label shows nothing.
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty() && label->pixmap().isNull()) return false;
  }
  QRect onWindow(control->mapTo(this, QPoint(0, 0)), control->size());
  return rect().contains(onWindow);
}

QTimer* TForm1::Timer(const char* name) const {
  return findChild<QTimer*>(QString::fromLatin1(name));
}

void TForm1::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintGradient(painter, width(), height());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  keyboardCheck_.start();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // A key or a click may have changed the page: the focus is checked after it.
  // A control hidden or disabled under the focus (the "zamknij" of page 4)
  // takes the focus frame with it.
  if ((event->type() == QEvent::Hide || event->type() == QEvent::EnabledChange) &&
      watched != focusFrame_) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->parentWidget() == surface_) keyboardCheck_.start();
  }
  if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) keyboardCheck_.start();
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    // A click on the label of a tick box toggles the box.
    if (watched == label1_) Label1Click();
    if (watched == Control("lblRun")) lblRunClick();
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  if (key->key() == Qt::Key_T && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    state_.DiagnosticMode = true;
    button1_->show();
    return true;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (watched == edtProxy_ || watched == edtPort_)) {
    // Enter is swallowed and moves on to the next control; after the port
    // that is the page's "dalej >>>", never "zamknij".
    if (watched == edtPort_ && dalej2_->isEnabled() && InView(dalej2_)) {
      dalej2_->setFocus(Qt::TabFocusReason);
    } else {
      focusNextChild();
    }
    return true;
  }
  if (watched == listaInwestycji_ && GroupListKey(key)) return true;
  if (PressFocusedButton(watched, key)) return true;
  return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // The window manager's close (Alt+F4) does what the page's "zamknij"
  // does; while the installation or the download runs there is none, and
  // the window stays.
  event->ignore();
  if (exitButton_->isEnabled() && InView(exitButton_)) {
    QTimer::singleShot(0, this, [this] { ExitButtonClick(); });
  } else if (dalej4_->isEnabled() && InView(dalej4_)) {
    QTimer::singleShot(0, this, [this] { Dalej4Click(); });
  }
}

void TForm1::CloseWizard() {
  closing_ = true;
  close();
  if (onClosed) onClosed();
}

void TForm1::MoveGroup(const std::vector<QWidget*>& group, int dy) {
  for (QWidget* control : group) control->move(control->x(), control->y() + dy);
  // The page changed: the focus must not stay on a control out of view.
  keyboardCheck_.start();
}

void TForm1::ToSlot(QPushButton* nextButton) {
  nextButton->move(kSlotLeft, kSlotTop);
  keyboardCheck_.start();
}

void TForm1::BackToSlotTop(QPushButton* backButton) { backButton->move(backButton->x(), kSlotTop); }

void TForm1::Repaint() {
  if (isVisible()) repaint();
}

void TForm1::LetMessagesRun() { QCoreApplication::processEvents(); }

void TForm1::SetProgressPosition(int position) {
  progress_->setValue(std::clamp(position, progress_->minimum(), progress_->maximum()));
}

void TForm1::ShowLists(QTreeWidget* list) {
  list->setGeometry(95, 71, 506, 147);
  list->show();
  list->raise();
}

void TForm1::prgTimer() {
  SetProgressPosition(progress_->value() + 5);
  if (progress_->isVisible()) progress_->repaint();
}

void TForm1::TimerPobierzTimer() { downloads_->TimerPobierzTimer(); }

void TForm1::THideTimer() {
  tHide_->stop();
  hide();
}

}  // namespace kestrova::app
