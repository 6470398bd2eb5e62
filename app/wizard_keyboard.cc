// The wizard at the keyboard: Tab and Shift+Tab go through the controls in
// view only, top to bottom and left to right, so a key never reaches a
// control of a page that is out of sight; Enter presses a focused button;
// a frame marks the focused control plainly on the blue background.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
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
  for (QWidget* control : surface_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (control == focusFrame_ || !(control->focusPolicy() & Qt::TabFocus)) continue;
    if (!control->isEnabled() || !InView(control)) continue;
    order.push_back(control);
  }
  std::stable_sort(order.begin(), order.end(), [this](QWidget* a, QWidget* b) {
    const QPoint pa = a->mapTo(this, QPoint(0, 0));
    const QPoint pb = b->mapTo(this, QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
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
  if (!control || control->parentWidget() != surface_) {
    focusFrame_->hide();
    return;
  }
  focusFrame_->setGeometry(control->geometry().adjusted(-3, -3, 3, 3));
  focusFrame_->show();
  focusFrame_->raise();
}

bool TForm1::PressFocusedButton(QObject* watched, QKeyEvent* key) {
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!button || button->window() != this || !button->isEnabled()) return false;
  button->click();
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
