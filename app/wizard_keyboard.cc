// The wizard at the keyboard: Tab and Shift+Tab go through the controls in
// view only, top to bottom and left to right, so a key never reaches a
// control of a page that is out of sight; Enter presses a focused button;
// a frame marks the focused control plainly on the blue background.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <algorithm>

#include "app/wizard.h"

namespace kestrova::app {

namespace {

// The frame drawn around the focused control; it takes no input.
class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPen pen(QColor(255, 255, 128));
    pen.setWidth(2);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
};

}  // namespace

std::vector<QWidget*> TForm1::KeyboardOrder() const {
  std::vector<QWidget*> order;
  for (const std::string& name : model_.FocusOrder()) {
    QWidget* control = Widget(name.c_str());
    // A control hidden or disabled past the model takes no key either.
    if (control && !control->isHidden() && control->isEnabled()) order.push_back(control);
  }
  return order;
}

bool TForm1::focusNextPrevChild(bool next) {
  // The log view over the pages keeps the standard order of its own.
  if (memo4_->isVisible()) return QWidget::focusNextPrevChild(next);
  const std::vector<QWidget*> order = KeyboardOrder();
  if (order.empty()) return true;
  const auto at = std::find(order.begin(), order.end(), QApplication::focusWidget());
  std::size_t index;
  if (at == order.end()) {
    index = next ? 0 : order.size() - 1;
  } else {
    const std::size_t current = static_cast<std::size_t>(at - order.begin());
    index = next ? (current + 1) % order.size() : (current + order.size() - 1) % order.size();
  }
  order[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void TForm1::KeepFocusInView() {
  if (memo4_->isVisible() || !isVisible()) return;
  // The window's own focus control, also while another window is active.
  QWidget* focused = focusWidget();
  if (focused && focused->parentWidget() == surface_ && focused->isEnabled() && InView(focused)) {
    ShowFocusFrame(focused);
    return;
  }
  const std::vector<QWidget*> order = KeyboardOrder();
  if (order.empty()) {
    setFocus(Qt::OtherFocusReason);
    focusFrame_->hide();
    return;
  }
  order.front()->setFocus(Qt::OtherFocusReason);
  ShowFocusFrame(order.front());
}

void TForm1::ShowFocusFrame(QWidget* control) {
  if (!control || control->parentWidget() != surface_ || !control->isEnabled() ||
      !InView(control)) {
    focusFrame_->hide();
    return;
  }
  focusFrame_->setGeometry(control->geometry().adjusted(-3, -3, 3, 3));
  focusFrame_->show();
  focusFrame_->raise();
}

bool TForm1::GroupListKey(QKeyEvent* key) {
  const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  QTreeWidgetItem* current = listaInwestycji_->currentItem();
  if (key->key() == Qt::Key_Space && mods == Qt::NoModifier) {
    // Space ticks or unticks the focused row, as a click on it does.
    if (current) ListaInwestycjiClick();
    return true;
  }
  const bool menuKey =
      key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
  if (!menuKey) return false;
  // The menu opens at the focused row (or the list's top when it has none).
  QPoint at(listaInwestycji_->viewport()->width() / 4, 4);
  if (current) at = listaInwestycji_->visualItemRect(current).center();
  popup_->popup(listaInwestycji_->viewport()->mapToGlobal(at));
  return true;
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) keyboardCheck_.start();
}

void TForm1::BuildKeyboard() {
  focusFrame_ = new FocusFrame(surface_);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now->window() == this) ShowFocusFrame(now);
  });
  // After every change of page the focus is checked once the events of the
  // change have run.
  keyboardCheck_.setSingleShot(true);
  keyboardCheck_.setInterval(0);
  connect(&keyboardCheck_, &QTimer::timeout, this, [this] { KeepFocusInView(); });
}

}  // namespace kestrova::app
