// The chart drawn with GDI: what LayOutChart gives, as the Qt view draws it.
#pragma once

#include <windows.h>

#include <string>

#include "tools/kestro/chart_geometry.h"

namespace kestrova::kestro::win32 {

/// Draws into DC a chart of WIDTH x HEIGHT of SERIES under TITLE (EMPTY_TEXT
/// when it has no days) with FONT and BOLD_FONT; returns what it drew.
ChartDrawing PaintChart(HDC dc, int width, int height, const std::string& title,
                        const QuoteSeries& series, const std::string& emptyText, HFONT font,
                        HFONT boldFont);

}  // namespace kestrova::kestro::win32
