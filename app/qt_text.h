// The setup's UTF-8 texts as the texts of Qt's widgets.
#pragma once

#include <QString>
#include <string>

namespace kestrova::app {

/// UTF8 as a QString.
inline QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

}  // namespace kestrova::app
