// The viewer's main window on Windows, of the class the setup closes it
// by: the groups that have quotes on the left (a list box), the chosen
// group's instruments at the top right (a report-style list view) and the
// chosen instrument's chart below them, drawn with GDI; a status line.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kestro/chart_geometry.h"
#include "tools/kestro/document.h"
#include "tools/kestro/quote_store.h"

namespace kestrova::kestro::win32 {

class ViewerWindow {
 public:
  /// Reads the data of STORE (opened or not: STORE_ERROR says why not).
  ViewerWindow(QuoteStore& store, std::string storeError);
  ~ViewerWindow();
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;

  /// Makes the window (hidden) with a client area of WIDTH x HEIGHT and
  /// fills its lists; false when no window can be made (no display).
  bool Create(int width, int height);
  HWND Handle() const { return window_; }

  /// Shows the group and instrument DOCUMENT names; false with REASON set
  /// when the group has no quotes or lacks the instrument.
  bool ShowDocument(const Document& document, std::string& reason);
  /// Selects GROUP (its Name); false when it is not listed.
  bool SelectGroup(const std::string& group);
  /// Selects instrument NUMBER of the current group; false when not listed.
  bool SelectInstrument(int32_t number);

  /// What the lists show, read back from the controls.
  std::vector<std::string> GroupTexts() const;
  /// The Names of the listed groups, in the list's order.
  std::vector<std::string> GroupNames() const;
  /// The height of group row ROW in pixels: long names wrap onto more lines.
  int GroupRowPixels(int row) const;
  int InstrumentRows() const;
  std::string InstrumentText(int row, int column) const;
  /// The number (PLK) of instrument row ROW.
  int32_t InstrumentNumber(int row) const;
  std::string StatusText() const;
  std::string Title() const;

  /// The chart's series and what its last repaint drew.
  const QuoteSeries& ChartSeries() const { return chart_.series; }
  const std::string& ChartTitle() const { return chart_.title; }
  const ChartDrawing& LastChartDrawing() const { return chart_.drawn; }
  /// Repaints the chart now.
  void RepaintChart();

 private:
  struct Chart {
    HWND window = nullptr;
    std::string title;
    std::string emptyText;
    QuoteSeries series;
    ChartDrawing drawn;
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
  };

  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ChartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls();
  void Layout();
  void FitInstrumentColumns(int listWidth);
  void FillGroups();
  int FittedGroupPaneWidth() const;
  int GroupTextWidth() const;
  int GroupRowHeight(int row) const;
  void DrawGroupRow(const DRAWITEMSTRUCT& item);
  void ShowGroup(int row);
  void ShowInstrument(int row);
  void SetStatus(const std::string& text);
  void SetChart(const std::string& title, const QuoteSeries& series, const std::string& emptyText);

  QuoteStore& store_;
  std::string storeError_;
  std::vector<GroupRow> groups_;
  std::vector<InstrumentRow> instruments_;
  int currentGroup_ = -1;
  int currentInstrument_ = -1;
  int groupPaneWidth_ = 0;
  HWND window_ = nullptr;
  HWND groupList_ = nullptr;
  HWND instrumentList_ = nullptr;
  HWND status_ = nullptr;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  Chart chart_;
};

}  // namespace kestrova::kestro::win32
