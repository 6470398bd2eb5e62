// The agreement dialog TForm2 ("Umowa Licencyjna.") drawn with Win32
// controls: the licence agreement in a read-only rich text view with its own
// scroll bar (0 to 1500), "Akceptuję" / "Nie Akceptuję !!!", "Dalej >>>" and
// "Anuluj". Made once and kept: the selection, the state of "Dalej >>>" and
// the scroll position stay from one showing to the next, as in the Qt view.
#pragma once

#include <windows.h>

#include <memory>

#include "app/run_state.h"

namespace kestrova::app::win32 {

class TForm2 {
 public:
  /// The dialog sets STATE.AgreementAccepted and never clears it: the wizard
  /// clears it before each showing.
  explicit TForm2(RunState& state);
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  /// Shows the dialog modally over OWNER (disabled meanwhile; may be null)
  /// and returns when it is closed. "Dalej >>>" with "Akceptuję" selected
  /// sets AgreementAccepted; "Anuluj" and the close box leave it as it is.
  /// With KESTROVA_ASSUME set nobody is asked: "yes" accepts, "no" cancels.
  /// A quit request arriving meanwhile closes the dialog and is posted again.
  void ShowModal(HWND owner);

  /// The dialog's window once it was first shown (hidden between showings).
  HWND Window() const;

  /// Control ids, for the view's keyboard and for tests.
  static constexpr int kAcceptId = 101;     // "Akceptuję"
  static constexpr int kRefuseId = 102;     // "Nie Akceptuję !!!"
  static constexpr int kNextId = 103;       // "Dalej >>>" (Button1)
  static constexpr int kCancelId = 104;     // "Anuluj" (Button2)
  static constexpr int kScrollBarId = 105;  // ScrollBar1, 0 .. 1500
  static constexpr int kTextId = 106;       // HTMLCredit1
  static constexpr int kTitleId = 107;      // Panel3
  static constexpr int kGroupId = 108;      // GroupBox1

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrova::app::win32
