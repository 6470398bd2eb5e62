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
#include <string_view>

#include "app/fonts.h"
#include "app/gradient.h"
#include "app/pictures.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "app/qt_text.h"
#include "net/download_progress.h"

namespace kestrova::app {

namespace {

// The disabled rule is needed because the first rule sets colours for all states; without it a
// disabled button would look like an active one.
constexpr const char* kGlowStyle =
    "QPushButton { color: white; border: 1px solid #8fb8ff; border-radius: 4px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5d8fe8, stop:0.5 #2a5bc0,"
    " stop:1 #1d3f8c); }"
    "QPushButton:hover { border-color: #ffffff; }"
    "QPushButton:disabled { color: #b0b8c8; background: #4a5a7a; }";

QString ColourName(const Colour& colour) {
  return QColor(colour.red, colour.green, colour.blue).name();
}

/// A label's look: its colour over the gradient.
QString LabelStyle(const std::optional<Colour>& colour) {
  return QStringLiteral("color: %1; background: transparent;")
      .arg(ColourName(colour.value_or(kWhite)));
}

/// An edit box's background, or the style's own when none is set.
QString EditStyle(const std::optional<Colour>& background) {
  if (!background) return QString();
  return QStringLiteral("background: %1;").arg(ColourName(*background));
}

QFont FontOf(const FontStyle& row) {
  const bool bold = row.weight >= kBoldWeight;
  if (QString::fromLatin1(row.face) == QStringLiteral("Tahoma")) {
    return Tahoma(row.pixels, bold, row.italic);
  }
  QFont font(QString::fromLatin1(row.face));
  font.setPixelSize(row.pixels);
  font.setBold(bold);
  font.setItalic(row.italic);
  return font;
}

QPixmap PictureOf(PictureId picture) {
  switch (picture) {
    case PictureId::Side:
      return SidePicture();
    case PictureId::Header:
      return HeaderPicture();
    case PictureId::Folder:
      return FolderPicture();
    case PictureId::None:
      break;
  }
  return QPixmap();
}

}  // namespace

/// The model's labels measured with Qt's font metrics: the label given the
/// text and fitted to it (or its height at a width when it wraps).
class TForm1::Measure : public TextMeasure {
 public:
  explicit Measure(TForm1& form) : form_(form) {}

  Rect FittedSize(const ControlRow& control, const std::string& text) override {
    auto* label = form_.Widget<QLabel>(control.name);
    if (!label) return {};
    label->setText(Text(text));
    label->adjustSize();
    return {0, 0, label->width(), label->height()};
  }

  int WrappedHeight(const ControlRow& control, const std::string& text, int width) override {
    auto* label = form_.Widget<QLabel>(control.name);
    if (!label) return 0;
    // Measured as the label stands now, its text, look and showing drawn.
    form_.Render();
    label->setText(Text(text));
    return label->heightForWidth(width);
  }

 private:
  TForm1& form_;
};

TForm1::TForm1(InstallationSteps& steps, RunContext& run, QWidget* parent)
    // No caption buttons; the window manager's close (Alt+F4) still comes
    // to closeEvent, which decides what it does on each page.
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      flow_(steps, run, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Setup"));
  setFixedSize(kClientWidth, kClientHeight);
  BuildControls();
  BuildKeyboard();
  // The window sees every key before its controls (Ctrl+Alt+T, Enter).
  qApp->installEventFilter(this);
}

// The filter goes first, so no event reaches a half-destroyed window. The two helpers are deleted
// in this body because the widgets they were given are child widgets, which live until the QWidget
// base is destroyed.
TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  delete downloads_;
  delete groups_;
}

// Stores the pointers without taking ownership; both are null until this call.
void TForm1::SetDialogs(TForm2* agreement, TfrmUpdate* notice) {
  agreement_ = agreement;
  notice_ = notice;
}

QWidget* TForm1::Widget(const char* name) const {
  const std::optional<std::size_t> index = model_.Find(name);
  if (!index || *index >= widgets_.size()) return nullptr;
  return widgets_[*index];
}

QWidget* TForm1::MakeControl(const ControlRow& row) {
  QWidget* widget = nullptr;
  const QString text = QString::fromUtf8(row.text);
  switch (row.kind) {
    case ControlKind::Picture: {
      auto* picture = new QLabel(surface_);
      picture->setPixmap(PictureOf(row.picture));
      widget = picture;
      break;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(text, surface_);
      label->setStyleSheet(LabelStyle(kWhite));
      label->setFont(FontOf(row.font));
      // Fitted at once, in the order of the table: the font engine of each
      // face is loaded by the first label fitted with it, and the bold face
      // the engine draws from the regular file measures its line spacing
      // by that order (11 or 12 pixels), which the wrapped lines follow.
      label->adjustSize();
      if (row.colour != kWhite) label->setStyleSheet(LabelStyle(row.colour));
      label->setWordWrap(row.wraps);
      widget = label;
      break;
    }
    case ControlKind::TickBox:
      widget = new QCheckBox(surface_);
      break;
    case ControlKind::Button:
    case ControlKind::GlowButton: {
      auto* button = new QPushButton(text, surface_);
      button->setFont(FontOf(row.font));
      if (row.kind == ControlKind::GlowButton) button->setStyleSheet(kGlowStyle);
      widget = button;
      break;
    }
    case ControlKind::PictureButton: {
      auto* button = new QPushButton(surface_);
      button->setIcon(QIcon(PictureOf(row.picture)));
      button->setIconSize(QSize(row.rect.width, row.rect.height));
      button->setFlat(true);
      button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
      button->setCursor(Qt::PointingHandCursor);
      widget = button;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(surface_);
      edit->setFont(FontOf(row.font));
      if (row.toolTip[0] != '\0') edit->setToolTip(QString::fromUtf8(row.toolTip));
      widget = edit;
      break;
    }
    case ControlKind::List: {
      auto* list = new QTreeWidget(surface_);
      list->setRootIsDecorated(false);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list->setIconSize(QSize(16, 16));
      list->setFont(FontOf(row.font));
      list->setColumnCount(static_cast<int>(row.columns.size()));
      QStringList captions;
      for (const ListColumn& column : row.columns)
        captions.append(QString::fromUtf8(column.caption));
      list->setHeaderLabels(captions);
      if (row.headerAction != WizardAction::None) list->header()->setMinimumSectionSize(21);
      list->header()->setStretchLastSection(false);
      for (std::size_t i = 0; i < row.columns.size(); ++i) {
        list->setColumnWidth(static_cast<int>(i), row.columns[i].width);
      }
      if (row.headerAction != WizardAction::None) list->header()->setSectionsClickable(true);
      if (row.hasMenu) list->setContextMenuPolicy(Qt::CustomContextMenu);
      widget = list;
      break;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(surface_);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlKind::LogView:
      // Over the pages, on the window itself.
      widget = new QPlainTextEdit(this);
      break;
  }
  widget->setObjectName(QString::fromLatin1(row.name));
  return widget;
}

void TForm1::BuildControls() {
  surface_ = new QWidget(this);
  surface_->setObjectName(QStringLiteral("surface"));
  surface_->setGeometry(0, 0, kSurfaceWidth, kSurfaceHeight);
  surface_->setAttribute(Qt::WA_TranslucentBackground);
  for (std::size_t i = 0; i < model_.Count(); ++i) {
    widgets_.push_back(MakeControl(model_.Row(i)));
    // The menu of the group list comes after the lists, as it always has.
    if (model_.Row(i).hasMenu && !popup_) {
      popup_ = new QMenu(this);
      popup_->setObjectName(QStringLiteral("PopupMenu1"));
    }
  }
  for (const MenuItemRow& item : WizardMenu()) {
    QAction* action =
        popup_->addAction(QIcon(ImageListPicture(item.icon)), QString::fromUtf8(item.text));
    action->setObjectName(QString::fromLatin1(item.name));
    const WizardAction press = item.action;
    connect(action, &QAction::triggered, this, [this, press] { flow_.Press(press); });
  }
  measure_ = std::make_unique<Measure>(*this);
  model_.SetMeasure(measure_.get());
  Render();

  listaInwestycji_ = Widget<QTreeWidget>("ListaInwestycji");
  memo4_ = Widget<QPlainTextEdit>("Memo4");
  for (const TimerRow& row : WizardTimers()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(row.name));
    timer->setInterval(row.intervalMs);
    const std::string name = row.name;
    connect(timer, &QTimer::timeout, this, [this, name] { flow_.TimerFired(name); });
    if (row.startsRunning) timer->start();
  }

  downloads_ =
      new QtDownloadProgress(Widget<QTreeWidget>("Pobieram"), Widget<QLabel>("lblPobieram"),
                             Widget<QProgressBar>("Progress"), Timer("TimerPobierz"));
  // The label and its showing are the model's, as the flow keeps them.
  downloads_->onShowProgress = [this](bool visible) { flow_.Progress().ShowProgress(visible); };
  downloads_->onProgressLabel = [this](const std::string& text) {
    flow_.Progress().SetProgressLabel(text);
  };
  groups_ = new QtGroupList(listaInwestycji_);
  for (std::size_t i = 0; i < model_.Count(); ++i) ConnectControl(model_.Row(i), widgets_[i]);
}

void TForm1::ConnectControl(const ControlRow& row, QWidget* widget) {
  const std::string name = row.name;
  const WizardAction press = row.action;
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (press != WizardAction::None) {
      connect(button, &QPushButton::clicked, this, [this, press] { flow_.Press(press); });
    }
  } else if (auto* tick = qobject_cast<QCheckBox*>(widget)) {
    connect(tick, &QCheckBox::toggled, this, [this, name, press](bool ticked) {
      model_.TickedByUser(name, ticked);
      if (press != WizardAction::None) flow_.Press(press);
    });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
      model_.TypedByUser(name, text.toUtf8().toStdString());
    });
  } else if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
    if (press != WizardAction::None) {
      connect(list, &QTreeWidget::itemClicked, this, [this, press] { flow_.Press(press); });
    }
    const WizardAction header = row.headerAction;
    if (header != WizardAction::None) {
      connect(list->header(), &QHeaderView::sectionClicked, this,
              [this, header] { flow_.Press(header); });
    }
    if (row.hasMenu) {
      connect(list, &QWidget::customContextMenuRequested, this,
              [this, list](const QPoint& at) { popup_->popup(list->viewport()->mapToGlobal(at)); });
    }
  } else if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) {
    // What is typed there becomes part of the log.
    connect(log, &QPlainTextEdit::textChanged, this,
            [this, log] { flow_.LogViewEdited(log->toPlainText().toUtf8().toStdString()); });
  }
}

void TForm1::Render() {
  bool changed = false;
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const unsigned parts = model_.Changed(i);
    if (parts == kChangedNothing) continue;
    changed = true;
    const ControlRow& row = model_.Row(i);
    const ControlState& state = model_.State(i);
    QWidget* widget = widgets_[i];
    // What the model sets is no press of the user's.
    const QSignalBlocker quiet(widget);
    if (parts & kChangedRect) {
      widget->setGeometry(state.rect.x, state.rect.y, state.rect.width, state.rect.height);
    }
    if (parts & kChangedText) {
      const QString text = Text(state.text);
      if (auto* label = qobject_cast<QLabel*>(widget); label && row.kind == ControlKind::Label) {
        if (label->text() != text) label->setText(text);
      } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (button->text() != text) button->setText(text);
      } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (edit->text() != text) edit->setText(text);
      } else if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) {
        log->setPlainText(text);
      }
    }
    if ((parts & kChangedColour) && drawn_) {
      if (row.kind == ControlKind::Label) widget->setStyleSheet(LabelStyle(state.colour));
      if (row.kind == ControlKind::Edit) widget->setStyleSheet(EditStyle(state.colour));
    } else if ((parts & kChangedColour) && row.kind == ControlKind::Edit && state.colour) {
      widget->setStyleSheet(EditStyle(state.colour));
    }
    if ((parts & kChangedEnabled) && (drawn_ || !state.enabled)) widget->setEnabled(state.enabled);
    if (parts & kChangedTicked) {
      if (auto* tick = qobject_cast<QCheckBox*>(widget)) tick->setChecked(state.ticked);
    }
    // Before the first drawing a child shows with its window unless hidden.
    if ((parts & kChangedVisible) && (drawn_ || !state.visible)) widget->setVisible(state.visible);
  }
  for (std::size_t i : model_.Raised()) widgets_[i]->raise();
  model_.Drawn();
  drawn_ = true;
  // The page may have changed: the focus must not stay on a control out of view.
  if (changed) keyboardCheck_.start();
}

// Searches all descendants and gives null for an unknown name, which InView accepts and treats as
// not in view.
QWidget* TForm1::Control(const char* name) const {
  return findChild<QWidget*>(QString::fromLatin1(name));
}

bool TForm1::InView(const char* name) const { return InView(Control(name)); }

bool TForm1::InView(const QWidget* control) const {
  // As the model has it, and not hidden past it.
  if (!control || control->isHidden()) return false;
  return model_.InView(control->objectName().toStdString());
}

QTimer* TForm1::Timer(const char* name) const {
  return findChild<QTimer*>(QString::fromLatin1(name));
}

// surface_ is translucent, so the gradient painted on the window shows between the controls.
void TForm1::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintGradient(painter, width(), height());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The gradient is drawn over the full width and height, so a new size needs the whole window
  // painted again.
  update();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Started as a timer, so the check runs from the event loop, after this event has been handled.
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
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && label->parentWidget() == surface_) {
      flow_.LabelClicked(label->objectName().toStdString());
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  if (key->key() == Qt::Key_T && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    flow_.DiagnosticKey();
    return true;
  }
  if (watched == listaInwestycji_ && GroupListKey(key)) return true;
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      flow_.EnterOn(widget->objectName().toStdString())) {
    return true;
  }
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
  const WizardAction close = flow_.CloseRequest();
  if (close != WizardAction::None) {
    QTimer::singleShot(0, this, [this, close] { flow_.Press(close); });
  }
}

}  // namespace kestrova::app
