// The update notice TfrmUpdate ("Aktualizacja") drawn with Win32 controls:
// what changed in this version of Kestrova PRO, white Tahoma over the
// wizard's blue gradient, and "Zamknij". Shown at the end of a repair run
// and by "Pokaz log".
#pragma once

#include <windows.h>

#include <memory>

namespace kestrova::app::win32 {

class TfrmUpdate {
 public:
  TfrmUpdate();
  ~TfrmUpdate();
  TfrmUpdate(const TfrmUpdate&) = delete;
  TfrmUpdate& operator=(const TfrmUpdate&) = delete;

  /// Shows the notice modally over OWNER (disabled meanwhile; may be null)
  /// until "Zamknij" or the close box; with KESTROVA_ASSUME set it returns
  /// at once. A quit request arriving meanwhile closes it and is posted
  /// again.
  void ShowModal(HWND owner);

  /// How many times the notice was shown (KESTROVA_ASSUME counted too).
  int Showings() const;

  /// The notice's window once it was first shown (hidden between showings).
  HWND Window() const;

  static constexpr int kCloseId = 201;  // "Zamknij" (Button1)

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrova::app::win32
