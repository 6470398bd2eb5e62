#include "app/win32/agreement_dialog_win32.h"

#include <richedit.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/agreement_text.h"
#include "app/win32/dialog_support_win32.h"
#include "platform/user_interaction.h"

namespace kestrova::app::win32 {

namespace {

constexpr int kScrollRange = 1500;
constexpr int kLineStep = 10;
constexpr int kPageStep = 100;
constexpr wchar_t kClassName[] = L"TForm2";

// One stretch of the agreement with one look: its text, bold or not, and
// whether its paragraph is centred.
struct TextRun {
  std::wstring text;
  bool bold = false;
  bool centred = false;
};

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// The character an entity ("amp", "#261", "#x105") stands for; 0 for one
// not known.
wchar_t EntityCharacter(const std::wstring& name) {
  if (name == L"amp") return L'&';
  if (name == L"lt") return L'<';
  if (name == L"gt") return L'>';
  if (name == L"quot") return L'"';
  if (name == L"apos") return L'\'';
  if (name == L"nbsp") return L' ';
  if (name.size() > 1 && name[0] == L'#') {
    const bool hex = name[1] == L'x' || name[1] == L'X';
    const std::wstring digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 6) return 0;
    wchar_t* end = nullptr;
    const unsigned long code = std::wcstoul(digits.c_str(), &end, hex ? 16 : 10);
    if (*end != 0 || code == 0 || code > 0xFFFD) return 0;
    return static_cast<wchar_t>(code);
  }
  return 0;
}

// The agreement fragment as runs of text, as an HTML view shows it: "<b>"
// and the headings "<h1>" to "<h6>" are bold, "<br>" breaks the line,
// paragraphs and headings stand apart with an empty line between them, a
// paragraph with align="center" is centred, every other tag is dropped, the
// character references are read, and white space runs together. The line
// breaks between blocks are runs of their own, never centred.
std::vector<TextRun> RunsOf(const std::wstring& html) {
  std::vector<TextRun> runs;
  bool bold = false;
  bool heading = false;
  bool centred = false;
  bool pendingSpace = false;
  bool pendingGap = false;
  int trailingBreaks = 0;  // line breaks at the end of what was written
  bool wrote = false;
  auto add = [&](const std::wstring& text, bool look) {
    const bool runBold = look && (bold || heading);
    const bool runCentred = look && centred;
    if (runs.empty() || runs.back().bold != runBold || runs.back().centred != runCentred) {
      runs.push_back({L"", runBold, runCentred});
    }
    runs.back().text += text;
  };
  auto addBreak = [&] {
    add(L"\r", false);
    ++trailingBreaks;
    pendingSpace = false;
  };
  auto addCharacter = [&](wchar_t c) {
    if (pendingGap && wrote) {
      while (trailingBreaks < 2) addBreak();
    }
    pendingGap = false;
    if (pendingSpace && trailingBreaks == 0 && wrote) add(L" ", true);
    pendingSpace = false;
    trailingBreaks = 0;
    wrote = true;
    add(std::wstring(1, c), true);
  };
  auto isHeading = [](const std::wstring& name) {
    return name.size() == 2 && name[0] == L'h' && name[1] >= L'1' && name[1] <= L'6';
  };
  for (size_t i = 0; i < html.size();) {
    const wchar_t c = html[i];
    if (c == L'<') {
      const size_t close = html.find(L'>', i);
      if (close == std::wstring::npos) break;
      const std::wstring tag = Lower(html.substr(i + 1, close - i - 1));
      i = close + 1;
      const bool closing = !tag.empty() && tag[0] == L'/';
      const std::wstring body = closing ? tag.substr(1) : tag;
      const std::wstring name = body.substr(0, body.find_first_of(L" \t\r\n/"));
      if (name == L"b" || name == L"strong") {
        bold = !closing;
      } else if (name == L"br") {
        addBreak();
      } else if (name == L"p" || name == L"div" || name == L"li" || isHeading(name)) {
        pendingGap = true;
        pendingSpace = false;
        if (isHeading(name)) heading = !closing;
        centred = !closing && body.find(L"center") != std::wstring::npos;
      }
      continue;
    }
    if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
      pendingSpace = true;
      ++i;
      continue;
    }
    if (c == L'&') {
      const size_t end = html.find(L';', i);
      if (end != std::wstring::npos && end - i <= 10) {
        if (const wchar_t decoded = EntityCharacter(html.substr(i + 1, end - i - 1))) {
          addCharacter(decoded);
          i = end + 1;
          continue;
        }
      }
    }
    addCharacter(c);
    ++i;
  }
  return runs;
}

constexpr wchar_t kPlainProcedure[] = L"KestrovaPlainProcedure";

// The agreement view is read only: Tab, Enter and Escape belong to the
// dialog (Tab to the next control), not to the text as in an editor.
LRESULT CALLBACK ReadOnlyKeys(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  auto plain = reinterpret_cast<WNDPROC>(GetPropW(view, kPlainProcedure));
  LRESULT result = CallWindowProcW(plain, view, message, wParam, lParam);
  if (message == WM_GETDLGCODE &&
      (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
  }
  if (message == WM_NCDESTROY) RemovePropW(view, kPlainProcedure);
  return result;
}

}  // namespace

struct TForm2::Impl {
  explicit Impl(RunState& runState) : state(runState) {}
  ~Impl() {
    if (window) DestroyWindow(window);
    for (HFONT font : {titleFont, textFont}) {
      if (font) DeleteObject(font);
    }
  }

  void Create();
  void Fill();
  void SetScroll(int position);
  void SyncBarFromView();
  int ViewScrollMaximum() const;
  void Close() { EndModal(window, done); }
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void AcceptClick() {
    EnableWindow(next, TRUE);
    MarkTabStop();
  }
  void RadioButton2Click() {
    EnableWindow(next, FALSE);
    MarkTabStop();
  }
  // Tab into the group reaches the selected radio button.
  void MarkTabStop() {
    for (HWND radio : {accept, refuse}) {
      const LONG_PTR style = GetWindowLongPtrW(radio, GWL_STYLE);
      const bool selected = SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED;
      SetWindowLongPtrW(radio, GWL_STYLE, selected ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
  }
  void Button1Click() {
    if (SendMessageW(accept, BM_GETCHECK, 0, 0) != BST_CHECKED) return;
    state.AgreementAccepted = true;
    Close();
  }
  void Button2Click() { Close(); }

  RunState& state;
  HWND window = nullptr;
  HWND text = nullptr;
  HWND bar = nullptr;
  HWND accept = nullptr;
  HWND refuse = nullptr;
  HWND next = nullptr;
  HFONT titleFont = nullptr;
  HFONT textFont = nullptr;
  LONG length = 0;       // characters in the view
  bool fromBar = false;  // the view is moving to the bar's position
  bool done = false;
};

void TForm2::Impl::Create() {
  // The rich text view's window class.
  LoadLibraryW(L"riched20.dll");
  window = MakeToolWindow(kClassName, Procedure, L"Umowa Licencyjna.", 794, 576, this);
  if (!window) return;
  auto* dialogFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  titleFont = MakeFont(L"Verdana", 16);
  textFont = MakeFont(L"Verdana", 11);
  // Panel3: a raised panel (its edge painted by the window) with the title.
  MakeControl(window, L"STATIC", L"Proszę przeczytać Umowę Licencyjną",
              SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 2, 2, 790, 37, kTitleId, titleFont);
  text =
      MakeControl(window, RICHEDIT_CLASSW, L"", ES_MULTILINE | ES_READONLY | WS_TABSTOP | WS_GROUP,
                  0, 41, 777, 459, kTextId, textFont);
  SetPropW(text, kPlainProcedure, reinterpret_cast<HANDLE>(GetWindowLongPtrW(text, GWLP_WNDPROC)));
  SetWindowLongPtrW(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReadOnlyKeys));
  bar = MakeControl(window, L"SCROLLBAR", L"", SBS_VERT | WS_TABSTOP | WS_GROUP, 777, 41, 17, 459,
                    kScrollBarId, nullptr);
  SCROLLINFO range{};
  range.cbSize = sizeof range;
  range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  range.nMin = 0;
  range.nMax = kScrollRange;
  range.nPage = 0;
  range.nPos = 0;
  SetScrollInfo(bar, SB_CTL, &range, TRUE);
  // The bottom panel (0, 500; 794 x 76) with the group and the two buttons.
  MakeControl(window, L"BUTTON", L"Powyższe warunki umowy:", BS_GROUPBOX, 288, 512, 185, 57,
              kGroupId, dialogFont);
  const std::wstring acceptText = L"Akceptuję";
  const std::wstring refuseText = L"Nie Akceptuję !!!";
  const int radioExtra = GetSystemMetrics(SM_CXMENUCHECK) + 8;
  accept =
      MakeControl(window, L"BUTTON", acceptText, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 304,
                  528, TextSize(dialogFont, acceptText).cx + radioExtra, 16, kAcceptId, dialogFont);
  refuse = MakeControl(window, L"BUTTON", refuseText, BS_AUTORADIOBUTTON, 304, 544,
                       TextSize(dialogFont, refuseText).cx + radioExtra, 16, kRefuseId, dialogFont);
  SendMessageW(refuse, BM_SETCHECK, BST_CHECKED, 0);
  MarkTabStop();
  next = MakeControl(window, L"BUTTON", L"Dalej >>>", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 702,
                     543, 75, 25, kNextId, dialogFont);
  EnableWindow(next, FALSE);
  MakeControl(window, L"BUTTON", L"Anuluj", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 8, 543, 75, 25,
              kCancelId, dialogFont);
  Fill();
}

void TForm2::Impl::Fill() {
  SendMessageW(text, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
  // Lines wrap at the view's width.
  SendMessageW(text, EM_SETTARGETDEVICE, 0, 0);
  PARAFORMAT2 centre{};
  centre.cbSize = sizeof centre;
  centre.dwMask = PFM_ALIGNMENT;
  centre.wAlignment = PFA_CENTER;
  for (const TextRun& run : RunsOf(Wide(AgreementFragment()))) {
    CHARRANGE start{};
    SendMessageW(text, EM_SETSEL, -1, -1);
    SendMessageW(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&start));
    CHARFORMAT2W look{};
    look.cbSize = sizeof look;
    look.dwMask = CFM_BOLD;
    look.dwEffects = run.bold ? CFE_BOLD : 0;
    SendMessageW(text, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&look));
    SendMessageW(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(run.text.c_str()));
    CHARRANGE end{};
    SendMessageW(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&end));
    if (run.centred) {
      CHARRANGE written{start.cpMin, end.cpMax};
      SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&written));
      SendMessageW(text, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&centre));
    }
    length = end.cpMax;
  }
  SendMessageW(text, EM_SETSEL, 0, 0);
  SendMessageW(text, EM_SETEVENTMASK, 0, ENM_SCROLL);
}

int TForm2::Impl::ViewScrollMaximum() const {
  POINTL last{};
  SendMessageW(text, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&last), length > 0 ? length - 1 : 0);
  POINT scrolled{};
  SendMessageW(text, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled));
  TEXTMETRICW metrics{};
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, textFont);
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  RECT client{};
  GetClientRect(text, &client);
  const int content = last.y + scrolled.y + metrics.tmHeight;
  return content > client.bottom ? content - client.bottom : 0;
}

void TForm2::Impl::SetScroll(int position) {
  // The bar's 0 .. 1500 spans the whole text, whatever its length.
  POINT at{0, static_cast<LONG>(
                  std::lround(static_cast<double>(position) * ViewScrollMaximum() / kScrollRange))};
  // The bar stays where it was put, whatever pixel the view rounds it to.
  fromBar = true;
  SendMessageW(text, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&at));
  fromBar = false;
}

void TForm2::Impl::SyncBarFromView() {
  if (fromBar) return;
  const int maximum = ViewScrollMaximum();
  POINT at{};
  SendMessageW(text, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&at));
  const int position =
      maximum > 0
          ? static_cast<int>(std::lround(static_cast<double>(at.y) * kScrollRange / maximum))
          : 0;
  SetScrollPos(bar, SB_CTL, position < kScrollRange ? position : kScrollRange, TRUE);
}

LRESULT TForm2::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kTextId && code == EN_VSCROLL) {
        SyncBarFromView();
      } else if (id == kAcceptId && code == BN_CLICKED) {
        AcceptClick();
      } else if (id == kRefuseId && code == BN_CLICKED) {
        RadioButton2Click();
      } else if (id == kNextId && code == BN_CLICKED) {
        Button1Click();
      } else if ((id == kCancelId && code == BN_CLICKED) || id == IDCANCEL) {
        Button2Click();
      } else if (id == IDOK) {
        PressFocusedButton(window);
      }
      return 0;
    }
    case WM_VSCROLL: {
      if (reinterpret_cast<HWND>(lParam) != bar) break;
      int position = GetScrollPos(bar, SB_CTL);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          position -= kLineStep;
          break;
        case SB_LINEDOWN:
          position += kLineStep;
          break;
        case SB_PAGEUP:
          position -= kPageStep;
          break;
        case SB_PAGEDOWN:
          position += kPageStep;
          break;
        case SB_TOP:
          position = 0;
          break;
        case SB_BOTTOM:
          position = kScrollRange;
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          position = HIWORD(wParam);
          break;
        default:
          return 0;
      }
      position = position < 0 ? 0 : (position > kScrollRange ? kScrollRange : position);
      SetScrollPos(bar, SB_CTL, position, TRUE);
      SetScroll(position);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT panel{0, 0, 794, 41};
      DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      // The close box leaves the agreement as it was.
      Close();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TForm2::Impl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Impl*>(create->lpCreateParams)->window = window;
  }
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

TForm2::TForm2(RunState& state) : impl_(std::make_unique<Impl>(state)) {}

TForm2::~TForm2() = default;

HWND TForm2::Window() const { return impl_->window; }

void TForm2::ShowModal(HWND owner) {
  switch (platform::AssumedAnswerFromEnvironment()) {
    case 1:
      // As a person would: "Akceptuję", then "Dalej >>>".
      if (impl_->window) {
        SendMessageW(impl_->accept, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(impl_->refuse, BM_SETCHECK, BST_UNCHECKED, 0);
        impl_->AcceptClick();
      }
      impl_->state.AgreementAccepted = true;
      return;
    case 0:
      return;
    default:
      break;
  }
  if (!impl_->window) impl_->Create();
  if (!impl_->window) return;
  impl_->done = false;
  HWND text = impl_->text;
  RunModal(impl_->window, owner, text, impl_->done, [this, text](const MSG& message) {
    // The text scrolled by keys or the wheel moves the bar beside it too.
    if (message.hwnd == text &&
        (message.message == WM_KEYDOWN || message.message == WM_MOUSEWHEEL)) {
      impl_->SyncBarFromView();
    }
  });
}

}  // namespace kestrova::app::win32
