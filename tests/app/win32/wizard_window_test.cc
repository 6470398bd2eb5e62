// The Windows wizard window over the wizard's model, on a display: every
// control where the model puts it, the model's changes drawn, the keyboard
// in the model's order, the presses, the timers, the hand-over from another
// thread, and a picture of the first page saved beside the test.
#include "app/win32/wizard_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/list_view_rows.h"
#include "app/win32/win32_download_list.h"
#include "app/win32/win32_group_list.h"
#include "app/win32/win32_main_thread.h"
#include "app/wizard_model.h"

namespace kestrova::app::win32 {
namespace {

// Runs the window's messages until DONE or TIMEOUT_MS.
template <typename Done>
bool PumpUntil(WizardWindow& window, Done done, int timeoutMs = 5000) {
  // DONE is asked before the clock, so a condition that already holds returns true without
  // handling a single message. The timeout is only looked at between two drains of the queue: a
  // handler that blocks is not cut short.
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (static_cast<int>(::GetTickCount() - start) > timeoutMs) return false;
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // The window gets first claim on every message. One it takes must not be dispatched as well,
      // or the same key would act twice.
      if (window.TakeKey(message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(5);
  }
  return true;
}

void Pump(WizardWindow& window, int ms) {
  const DWORD start = ::GetTickCount();
  // The elapsed time is itself the condition, and the timeout lies a second beyond it: with MS 300
  // the condition holds from 301 ms, the timeout only after 1300. The result therefore says
  // nothing and is dropped.
  PumpUntil(
      window, [&] { return static_cast<int>(::GetTickCount() - start) > ms; }, ms + 1000);
}

Rect ClientRectOf(HWND window, HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
  // The two mapped points are the corners of the box, so width and height are differences: left 10
  // and right 85 give a width of 75.
  return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

std::wstring ClassOf(HWND control) {
  wchar_t name[64] = {};
  ::GetClassNameW(control, name, 64);
  return name;
}

void Key(WizardWindow& window, WPARAM key) {
  MSG message{};
  // GetFocus knows only the calling thread's focus, so this must run on the thread that made the
  // window.
  message.hwnd = ::GetFocus();
  message.message = WM_KEYDOWN;
  message.wParam = key;
  // As in PumpUntil, the control sees the key only when the window leaves it. Both halves are sent
  // because a button acts on Space when the key comes up. Sending goes past the queue and
  // TranslateMessage, so no WM_CHAR follows and this cannot type text.
  if (!window.TakeKey(message)) {
    ::SendMessageW(message.hwnd, WM_KEYDOWN, key, 0);
    ::SendMessageW(message.hwnd, WM_KEYUP, key, 0);
  }
}

// The window's inside as the screen shows it, as a 24-bit BMP file.
bool SaveClientPicture(HWND window, const std::string& path) {
  RECT client{};
  ::GetClientRect(window, &client);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  const int width = client.right, height = client.bottom;
  // The screen is copied, not the window's own drawing, so whatever covers the window ends up in
  // the picture too.
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first, as BMP files keep them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // The pixels belong to the bitmap: they can be read only until DeleteObject, and only after
  // GdiFlush, since GDI may still be holding back the BitBlt.
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The former object is kept to be selected back at the end, because a bitmap should not be
  // deleted while a DC still holds it.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  ::GdiFlush();
  // Rows of a DIB are padded to four bytes. A width of 5 takes 15 bytes: 15 + 3 = 18, and clearing
  // the low two bits gives 16.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4d42;
  // A 24-bit picture has no colour table, so the pixels follow directly after the two headers.
  file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
  file.bfSize = file.bfOffBits + stride * height;
  bool ok = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
         std::fwrite(bits, 1, stride * height, out) == static_cast<std::size_t>(stride * height);
    // fclose stands on the left of the && so that it runs even after a failed write. Its own
    // result counts because buffered bytes may reach the disk only here.
    ok = std::fclose(out) == 0 && ok;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

// The colour the screen shows at client point X, Y.
COLORREF ColourAt(HWND window, int x, int y) {
  POINT at{x, y};
  ::ClientToScreen(window, &at);
  HDC screen = ::GetDC(nullptr);
  // Outside the screen GetPixel gives CLR_INVALID, whose red, green and blue all read as 255, so
  // the checks for no red and no green fail instead of passing by chance.
  const COLORREF colour = ::GetPixel(screen, at.x, at.y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so without a display these tests
    // fail; they are not skipped.
    ASSERT_TRUE(window.Create()) << "no display";
    window.onPress = [this](WizardAction action) { presses.push_back(action); };
    window.Show();
    ::SetForegroundWindow(window.Handle());
    // Lets the messages of showing and activating be handled before a test looks at pixels or
    // focus.
    Pump(window, 300);
  }

  // The model is declared before the window that works on it, so it is built first and destroyed
  // last. Keep this order.
  WizardModel model;
  WizardWindow window{model};
  std::vector<WizardAction> presses;
};

TEST_F(WizardWindowTest, EveryControlStandsWhereTheModelPutsIt) {
  wchar_t caption[32] = {};
  ::GetWindowTextW(window.Handle(), caption, 32);
  EXPECT_EQ(std::wstring(caption), L"Setup");
  RECT client{};
  ::GetClientRect(window.Handle(), &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  EXPECT_TRUE(::GetWindowLongW(window.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  for (std::size_t i = 0; i < model.Count(); ++i) {
    const ControlRow& row = model.Row(i);
    SCOPED_TRACE(row.name);
    HWND control = window.Control(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClientRectOf(window.Handle(), control), model.State(i).rect);
    // IsWindowVisible also asks the parents, so this can hold for a visible control only because
    // SetUp has shown the window.
    EXPECT_EQ(::IsWindowVisible(control) != 0, model.State(i).visible);
    EXPECT_EQ(::IsWindowEnabled(control) != 0, model.State(i).enabled);
    if (row.kind == ControlKind::List) {
      EXPECT_EQ(ClassOf(control), WC_LISTVIEWW);
      EXPECT_TRUE(::GetWindowLongW(control, GWL_STYLE) & LVS_REPORT);
      EXPECT_NE(ListView_GetImageList(control, LVSIL_SMALL), nullptr);
      EXPECT_EQ(ImageList_GetImageCount(window.Images()), kImageListSize);
    }
    if (row.kind == ControlKind::ProgressBar) {
      EXPECT_TRUE(::GetWindowLongW(control, GWL_STYLE) & PBS_SMOOTH);
    }
    if (row.kind == ControlKind::TickBox) {
      EXPECT_EQ(::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED, row.ticked);
    }
  }
  // The labels are fitted to their Tahoma text.
  const Rect label1 = model.State("Label1").rect;
  EXPECT_GT(label1.width, 100);
  EXPECT_GE(label1.height, 12);
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window.Control("Label24"), WM_GETFONT, 0, 0)),
               sizeof(font), &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
  // A negative height is that of the characters without internal leading: 12 pixels, which is 9
  // points at 96 dpi (12 * 72 / 96).
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWeight, kBoldWeight);
}

TEST_F(WizardWindowTest, TheGradientAndTheGlowButtonsArePainted) {
  ::RedrawWindow(window.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(window, 200);
  // Dark blue at the top, bright at the bottom, no red or green.
  const COLORREF top = ColourAt(window.Handle(), 300, 2);
  const COLORREF bottom = ColourAt(window.Handle(), 300, kClientHeight - 2);
  EXPECT_EQ(GetRValue(top), 0);
  EXPECT_EQ(GetGValue(top), 0);
  EXPECT_LT(GetBValue(top), 60);
  EXPECT_GT(GetBValue(bottom), 240);
  // The middle of "instaluj >>>" left of its text: the glow's blue with green in it.
  const COLORREF glow = ColourAt(window.Handle(), kSlotLeft + 4, kSlotTop + 12);
  EXPECT_GT(GetGValue(glow), 40);
  EXPECT_GT(GetBValue(glow), 120);
  // The side picture's sky.
  const COLORREF side = ColourAt(window.Handle(), 12, 20);
  EXPECT_GT(GetBValue(side), 80);
  const char* dir = std::getenv("KESTROVA_PICTURE_DIR");
  const std::string path = std::string(dir ? dir : ".") + "\\wizard_window_start.bmp";
  EXPECT_TRUE(SaveClientPicture(window.Handle(), path)) << path;
}

TEST_F(WizardWindowTest, AChangeOfTheModelIsDrawn) {
  model.LeaveStart(true);
  model.OfferDirectoryPage();
  // The controls are compared only after Render, which carries the model's changes over to them.
  window.Render();
  EXPECT_FALSE(::IsWindowVisible(window.Control("cbAdv")));
  EXPECT_FALSE(::IsWindowVisible(window.Control("InstallButon")));
  EXPECT_EQ(ClientRectOf(window.Handle(), window.Control("KatalogEXE")).y, 182);
  EXPECT_EQ(ClientRectOf(window.Handle(), window.Control("Dalej1")),
            (Rect{kSlotLeft, kSlotTop, 75, 25}));
  EXPECT_TRUE(::IsWindowVisible(window.Control("Dalej1")));
  EXPECT_TRUE(::IsWindowEnabled(window.Control("Dalej1")));
  model.SetText("KatalogEXE", "C:\\Program Files\\Norvik\\Kestrova\\");
  model.SetTicked("cbfast", false);
  window.Render();
  wchar_t text[128] = {};
  ::GetWindowTextW(window.Control("KatalogEXE"), text, 128);
  EXPECT_EQ(std::wstring(text), L"C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_EQ(::SendMessageW(window.Control("cbfast"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Polish letters cross in UTF-16.
  ::SetWindowTextW(window.Control("KatalogEXE"), L"C:\\Zażółć\\");
  // The expected bytes are UTF-8, two for each of the four Polish letters. There is no Render and
  // no pumping in between: what is put into the field must show in the model at once.
  EXPECT_EQ(model.Text("KatalogEXE"), "C:\\Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87\\");
}

TEST_F(WizardWindowTest, TheKeyboardFollowsTheModelsOrder) {
  // Focus may come only with later messages, so it is waited for before the order is compared.
  ASSERT_TRUE(PumpUntil(window, [&] { return !window.Focused().empty(); }));
  const std::vector<std::string> order = model.FocusOrder();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(window.Focused(), order.front());
  for (std::size_t i = 1; i <= order.size(); ++i) {
    Key(window, VK_TAB);
    EXPECT_EQ(window.Focused(), order[i % order.size()]);
  }
  // Space ticks the box, Enter presses the button.
  window.Focus("cbAdv");
  Key(window, VK_SPACE);
  Pump(window, 50);
  EXPECT_TRUE(model.Ticked("cbAdv"));
  window.Focus("InstallButon");
  Key(window, VK_RETURN);
  // Exactly one press also shows that ticking "cbAdv" with Space reported none.
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], WizardAction::Install);
  // A page change moves the focus off a control that left the view.
  model.LeaveStart(false);
  window.Render();
  model.Hide("InstallButon");
  window.Render();
  Pump(window, 100);
  // The order is asked for anew, since hiding a control changes which ones can take the focus.
  const std::vector<std::string> now = model.FocusOrder();
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(window.Focused(), now.front());
}

TEST_F(WizardWindowTest, AClickOnALabelAndTheTimersReachTheWizard) {
  ::SendMessageW(window.Control("Label1"), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ::SendMessageW(window.Control("Label1"), WM_LBUTTONUP, 0, 0);
  Pump(window, 50);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], WizardAction::ToggleAdvanced);
  std::vector<std::string> fired;
  window.onTimer = [&](const std::string& name) { fired.push_back(name); };
  EXPECT_TRUE(window.TimerRunning("prg"));
  EXPECT_FALSE(window.TimerRunning("TimerPobierz"));
  window.StartTimer("TimerPobierz");
  // Three firings show that the timer repeats. "prg" is running as well, but "TimerPobierz" must
  // be the first to fire.
  ASSERT_TRUE(PumpUntil(window, [&] { return fired.size() >= 3; }));
  EXPECT_EQ(fired.front(), "TimerPobierz");
  window.StopTimer("TimerPobierz");
  // Emptied after the stop, so the next name can only come from a timer still running.
  fired.clear();
  ASSERT_TRUE(PumpUntil(
      window, [&] { return !fired.empty(); }, 3000));
  EXPECT_EQ(fired.front(), "prg");
}

TEST_F(WizardWindowTest, AnotherThreadsStepRunsOnTheWindowsThreadByAPostedMessage) {
  Win32MainThread mainThread;
  mainThread.Attach(window.Handle());
  window.onRunSteps = [&] { mainThread.RunWaiting(); };
  const DWORD windowThread = ::GetCurrentThreadId();
  // Atomic because the downloader's thread and the window's thread share both values.
  std::atomic<DWORD> ranOn{0};
  std::atomic<bool> done{false};
  std::thread downloader([&] {
    mainThread.RunAndWait([&] { ranOn = ::GetCurrentThreadId(); });
    done = true;
  });
  // The downloader stays blocked until its step has run here, so the messages must be pumped
  // before the join; joining first would leave both threads waiting for each other.
  const bool finished = PumpUntil(window, [&] { return done.load(); });
  // Joined before the ASSERT, which returns from the test on failure: destroying a thread that is
  // still joinable ends the whole program.
  downloader.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(ranOn.load(), windowThread);
}

TEST_F(WizardWindowTest, TheListsShowTheirRowsWithTheImageListsIcons) {
  Win32DownloadList downloads(window);
  downloads.AddRow("Kestro.zip", "Oczekuję...");
  downloads.AddRow("Akcje", "Oczekuję...");
  HWND pobieram = window.Control("Pobieram");
  ASSERT_EQ(RowCount(pobieram), 2);
  EXPECT_EQ(RowText(pobieram, 0, 1), "Oczekuję...");
  // The row was added as "Akcje", so rows are found without regard to case.
  EXPECT_TRUE(downloads.AnimateRow("AKCJE"));
  downloads.StartDownloadTimer();
  EXPECT_TRUE(window.TimerRunning("TimerPobierz"));
  downloads.Animate();
  // Each Animate moves the icon of the animated row on by one picture, here 3 and then 4.
  EXPECT_EQ(RowIcon(pobieram, 1), 3);
  downloads.Animate();
  EXPECT_EQ(RowIcon(pobieram, 1), 4);
  downloads.FinishRow("Akcje", false);
  EXPECT_FALSE(window.TimerRunning("TimerPobierz"));
  EXPECT_EQ(RowIcon(pobieram, 1), 2);
  EXPECT_EQ(RowText(pobieram, 1, 1), "Zakończono");
  downloads.SetProgressMax(200);
  downloads.SetProgressPosition(500);
  // 500 lies beyond the maximum of 200, so the bar stops at its end.
  EXPECT_EQ(::SendMessageW(window.Control("Progress"), PBM_GETPOS, 0, 0), 200);

  Win32GroupList groups(window);
  groups.Offer({{"Akcje", "Akcje GPW"}, {"Fundusze", "Fundusze inwestycyjne"}});
  HWND lista = window.Control("ListaInwestycji");
  ASSERT_EQ(RowCount(lista), 2);
  EXPECT_EQ(RowText(lista, 1, 1), "Fundusze inwestycyjne");
  groups.TickAll();
  groups.FocusFirstRow();
  groups.ToggleCurrent();
  const net::GroupChoices choices = groups.Choices();
  ASSERT_EQ(choices.size(), 2u);
  // All rows were ticked and then the first one toggled, so only "Akcje" is off. A choice carries
  // the group's short name, not the text shown in the list's second column.
  EXPECT_EQ(choices[0], (net::GroupChoice{"Akcje", false}));
  EXPECT_EQ(choices[1], (net::GroupChoice{"Fundusze", true}));
}

}  // namespace
}  // namespace kestrova::app::win32
