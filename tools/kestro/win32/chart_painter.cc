/*
 * Draws the chart with GDI into a device context that the caller owns. PaintChart selects the
 * plain font, has LayOutChart work out the geometry through GdiTextMeasure, and paints the result
 * from the background up to the clipped bars and lines. The helpers round fractional coordinates
 * to whole pixels and make and delete their own brush or pen on each call. SaveDC and RestoreDC
 * enclose the work, so each way out of PaintChart has to restore the context's font, modes and
 * clipping.
 */
#include "tools/kestro/win32/chart_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/utf16_text.h"

namespace kestrova::kestro::win32 {
namespace {

using platform::Wide;

COLORREF Rgb(ChartColor c) { return RGB(c.red, c.green, c.blue); }

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3, where a plain cast would give
// 2.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// The measures of the chart's font in DC.
class GdiTextMeasure : public ChartTextMeasure {
 public:
  // Height and ascent are read once here, while Width uses whatever font is selected when it is
  // called. The font must therefore be selected before construction and stay selected during the
  // layout.
  explicit GdiTextMeasure(HDC dc) : dc_(dc) { GetTextMetricsW(dc_, &metrics_); }
  int Height() const override { return metrics_.tmHeight; }
  int Ascent() const override { return metrics_.tmAscent; }
  int Width(const std::string& text) const override {
    const std::wstring wide = Wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
  }

 private:
  HDC dc_;
  TEXTMETRICW metrics_{};
};

void Fill(HDC dc, const RECT& rect, ChartColor color) {
  HBRUSH brush = CreateSolidBrush(Rgb(color));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// AREA in whole pixels, at least one wide and high.
RECT Pixels(const ChartArea& area) {
  // The edges are rounded, not the width, so that neighbours meet: 10.4 to 12.6 and 12.6 to 14.8
  // share the edge 13. An area from 10.1 to 10.3 would round to nothing and is widened to 10 to
  // 11.
  RECT r{Round(area.x), Round(area.y), Round(area.x + area.width), Round(area.y + area.height)};
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

RECT Pixels(const PixelRect& rect) {
  return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

void Line(HDC dc, int x1, int y1, int x2, int y2, ChartColor color, int width, bool roundCaps) {
  LOGBRUSH brush{BS_SOLID, Rgb(color), 0};
  // A geometric pen is used because the end caps apply to that kind. A width that was rounded down
  // to 0 is raised to 1.
  HPEN pen = ExtCreatePen(
      PS_GEOMETRIC | PS_SOLID | (roundCaps ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT) | PS_JOIN_ROUND,
      static_cast<DWORD>(std::max(width, 1)), &brush, 0, nullptr);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  // The old pen goes back first, since a pen still selected into a context cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Text(HDC dc, const std::string& text, RECT rect, UINT format, ChartColor color) {
  const std::wstring wide = Wide(text);
  SetTextColor(dc, Rgb(color));
  // DT_NOPREFIX keeps an ampersand in a name from being taken as an underline mark.
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect,
            format | DT_NOPREFIX | DT_NOCLIP);
}

// TEXT with its baseline starting at X, Y.
void TextAt(HDC dc, const std::string& text, int x, int y, ChartColor color) {
  const std::wstring wide = Wide(text);
  SetTextColor(dc, Rgb(color));
  // The old alignment is put back afterwards because DrawTextW, used by Text, expects the top-left
  // one.
  const UINT align = SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
  SetTextAlign(dc, align);
}

constexpr ChartColor kBlack{0, 0, 0};
constexpr ChartColor kWhite{0xff, 0xff, 0xff};

}  // namespace

ChartDrawing PaintChart(HDC dc, int width, int height, const std::string& title,
                        const QuoteSeries& series, const std::string& emptyText, HFONT font,
                        HFONT boldFont) {
  const int saved = SaveDC(dc);
  SelectObject(dc, font);
  // Keeps the labels from painting a background box over what is already drawn.
  SetBkMode(dc, TRANSPARENT);
  Fill(dc, {0, 0, width, height}, kWhite);
  const ChartDrawing d = LayOutChart(title, series, emptyText, width, height, GdiTextMeasure(dc));

  if (d.empty) {
    // Centred both ways and wrapped: DrawText centres a single line only,
    // so the wrapped block's height is measured first.
    const std::wstring wide = Wide(d.emptyText);
    RECT measured{0, 0, width, height};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measured,
              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    const int blockHeight = measured.bottom - measured.top;
    // A block 32 high in a chart 300 high runs from 134 to 166.
    RECT rect{0, (height - blockHeight) / 2, width, (height - blockHeight) / 2 + blockHeight};
    Text(dc, d.emptyText, rect, DT_CENTER | DT_WORDBREAK, kChartEmptyTextColor);
    RestoreDC(dc, saved);
    return d;
  }
  if (d.tooSmall) {
    RestoreDC(dc, saved);
    return d;
  }

  // Bold is for the title alone; the layout measured the plain font, which returns for the
  // remaining labels.
  SelectObject(dc, boldFont);
  Text(dc, d.title, Pixels(d.titleArea), DT_LEFT | DT_VCENTER | DT_SINGLELINE, kBlack);
  SelectObject(dc, font);

  for (const LegendEntry& entry : d.legend) {
    if (entry.box) {
      Fill(dc, {entry.x, entry.y - 5, entry.x + 18, entry.y + 5}, entry.color);
    } else {
      Line(dc, entry.x, entry.y, entry.x + 18, entry.y, entry.color, 2, false);
    }
    TextAt(dc, entry.label, entry.textX, entry.textY, kBlack);
  }

  for (const GridLine& line : d.grid) {
    const int y = Round(line.y);
    Line(dc, d.plot.left, y, d.plot.Right() + 1, y, kChartGridColor, 1, false);
    Text(dc, line.label, Pixels(line.labelArea), DT_RIGHT | DT_VCENTER | DT_SINGLELINE,
         kChartLabelColor);
  }
  for (const DateLabel& date : d.dates) {
    TextAt(dc, date.text, Round(date.at.x), Round(date.at.y), kChartLabelColor);
  }
  {
    HPEN pen = CreatePen(PS_SOLID, 1, Rgb(kChartFrameColor));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // An empty brush, because Rectangle would otherwise fill the plot and cover the grid.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The frame round the plot's last pixels, as a one-pixel pen draws it.
    Rectangle(dc, d.plot.left, d.plot.top, d.plot.left + d.plot.width + 1,
              d.plot.top + d.plot.height + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }

  // Only the bars and lines below are clipped; RestoreDC lifts the clipping again.
  IntersectClipRect(dc, d.clip.left, d.clip.top, d.clip.left + d.clip.width,
                    d.clip.top + d.clip.height);
  for (const ChartArea& bar : d.valueBars) Fill(dc, Pixels(bar), kChartBarColor);
  for (const ChartLine& line : d.lines) {
    for (const ChartArea& bar : line.bars) Fill(dc, Pixels(bar), line.color);
    for (const ChartSegment& s : line.strokes) {
      Line(dc, Round(s.from.x), Round(s.from.y), Round(s.to.x), Round(s.to.y), line.color,
           Round(line.width), true);
    }
  }
  RestoreDC(dc, saved);
  return d;
}

}  // namespace kestrova::kestro::win32
