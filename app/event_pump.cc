#include "app/event_pump.h"

#include <QCoreApplication>

namespace kestrova::app {

ScopedQtEventPump::ScopedQtEventPump(std::function<void()>& pump) : pump_(pump) {
  pump_ = [] { QCoreApplication::processEvents(); };
}

ScopedQtEventPump::~ScopedQtEventPump() { pump_ = nullptr; }

}  // namespace kestrova::app
