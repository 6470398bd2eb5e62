/*
 * Sets an event pump that runs Qt's pending events, and on destruction sets an empty one.
 */
#include "app/event_pump.h"

#include <QCoreApplication>

#include "net/request_settings.h"

namespace kestrova::app {

ScopedQtEventPump::ScopedQtEventPump() {
  net::SetEventPump([] { QCoreApplication::processEvents(); });
}

ScopedQtEventPump::~ScopedQtEventPump() { net::SetEventPump({}); }

}  // namespace kestrova::app
