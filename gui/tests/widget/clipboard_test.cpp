// The clipboard service against the raw Win32 clipboard: UTF-16 text both ways, the empty
// text, other modes, blocks without a terminating zero, a picture-only clipboard, a clipboard
// held open by another window, and the viewer chain it joins and leaves.
#include <cstring>

#include "edit_fixture.h"
#include "qegui/QeClipboard.h"

namespace {

using Clipboard = WidgetWindow;

std::wstring str(const QeString& s) {
  return std::wstring(s.constData(), static_cast<size_t>(s.length()));
}

TEST_F(Clipboard, TextRoundTripsAsUtf16AndAnEmptyTextEmptiesTheClipboard) {
  QeClipboard* c = QeClipboard::instance();
  ASSERT_NE(c->window(), nullptr);
  EXPECT_EQ(c->setText(QeString(L"x \x4f60\x597d"), 0), 0);
  EXPECT_EQ(rawclip::text(), L"x \x4f60\x597d");
  ASSERT_TRUE(rawclip::putText(L"from elsewhere"));
  EXPECT_EQ(str(c->text(0)), L"from elsewhere");
  EXPECT_EQ(c->setText(QeString(L""), 0), 0);
  EXPECT_EQ(rawclip::formatCount(), 0);
  EXPECT_EQ(str(c->text(0)), L"");
}

TEST_F(Clipboard, OnlyModeZeroTouchesTheClipboard) {
  QeClipboard* c = QeClipboard::instance();
  ASSERT_TRUE(rawclip::putText(L"kept"));
  EXPECT_EQ(c->setText(QeString(L"other"), 1), 0);
  EXPECT_EQ(rawclip::text(), L"kept");
  EXPECT_EQ(str(c->text(1)), L"");
}

// A movable block holding the bytes, shrunk afterwards to `size` bytes so that the bytes past
// its end are still there (a reader that ignores the size would run on into them).
HGLOBAL shrunkBlock(const void* bytes, size_t all, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, all);
  void* p = GlobalLock(h);
  memcpy(p, bytes, all);
  GlobalUnlock(h);
  return GlobalReAlloc(h, size, GMEM_MOVEABLE);
}

TEST_F(Clipboard, ABlockIsReadUpToItsZeroAndNeverPastItsSize) {
  struct Case {
    const char* what;
    HGLOBAL block;
    unsigned format;
    std::wstring expected;
  };
  const wchar_t wide[] = L"abcdefgh";  // no zero inside the first 8 units
  const char narrow[] = "xyzuvw";
  // CF_TEXT is in the ANSI code page, which the test prefix sets to 1252 (0xE9 is e acute).
  ASSERT_EQ(GetACP(), 1252u);
  const char cafe[] = "caf\xe9";
  const wchar_t zeroInside[] = {L'a', L'b', 0, L'c', L'd'};
  HGLOBAL discarded = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 16);
  discarded = GlobalDiscard(discarded);  // cannot be locked any more
  const Case cases[] = {
      {"wide, no zero", shrunkBlock(wide, 8 * sizeof(wchar_t), 3 * sizeof(wchar_t)),
       CF_UNICODETEXT, L"abc"},
      {"wide, odd size", shrunkBlock(wide, 8 * sizeof(wchar_t), 5), CF_UNICODETEXT, L"ab"},
      {"wide, zero inside", shrunkBlock(zeroInside, sizeof zeroInside, sizeof zeroInside),
       CF_UNICODETEXT, L"ab"},
      {"narrow, no zero", shrunkBlock(narrow, 6, 3), CF_TEXT, L"xyz"},
      {"narrow, ANSI code page", shrunkBlock(cafe, 5, 5), CF_TEXT, L"caf\x00e9"},
      {"cannot be locked", discarded, CF_UNICODETEXT, L""},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.block, nullptr) << c.what;
    EXPECT_EQ(str(QeClipboard::textOfBlock(c.block, c.format)), c.expected) << c.what;
    GlobalFree(c.block);
  }
}

TEST_F(Clipboard, AnsiOnlyTextReadsBack) {
  ASSERT_TRUE(rawclip::put(CF_TEXT, "plain", 6));
  EXPECT_EQ(str(QeClipboard::instance()->text(0)), L"plain");
}

TEST_F(Clipboard, APictureOnlyClipboardGivesNoTextAndIsClosedAgain) {
  HBITMAP picture = CreateBitmap(1, 1, 1, 32, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_BITMAP, picture), nullptr);
  CloseClipboard();
  EXPECT_EQ(str(QeClipboard::instance()->text(0)), L"");
  ASSERT_TRUE(OpenClipboard(hwnd));  // other windows can open it again
  CloseClipboard();
}

TEST_F(Clipboard, AClipboardHeldOpenByAnotherWindowFailsWritesAndReadsNothing) {
  QeClipboard* c = QeClipboard::instance();
  ASSERT_TRUE(rawclip::putText(L"before"));
  ASSERT_TRUE(OpenClipboard(hwnd));
  EXPECT_EQ(c->setText(QeString(L"after"), 0), 1);
  EXPECT_EQ(str(c->text(0)), L"");
  CloseClipboard();
  EXPECT_EQ(rawclip::text(), L"before");
}

// A window that sits in the viewer chain before the service and counts what reaches it.
int g_drawMessages = 0;
LRESULT CALLBACK viewerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DRAWCLIPBOARD) ++g_drawMessages;
  return DefWindowProcW(h, msg, w, l);
}

TEST_F(Clipboard, JoinsTheViewerChainPassesChangesOnAndLeavesItAtShutdown) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &viewerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ClipboardTestViewer";
  RegisterClassW(&wc);
  HWND viewer = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(viewer, nullptr);
  QeClipboard::shutdown();  // start without the service in the chain
  SetClipboardViewer(viewer);
  QeClipboard* c = QeClipboard::instance();
  EXPECT_EQ(GetClipboardViewer(), static_cast<HWND>(c->window()));
  EXPECT_EQ(c->nextViewer(), viewer);
  g_drawMessages = 0;
  ASSERT_TRUE(rawclip::putText(L"changed"));
  EXPECT_TRUE(pumpUntil([] { return g_drawMessages > 0; }, 10000));  // passed on
  QeClipboard::shutdown();
  EXPECT_EQ(GetClipboardViewer(), viewer);  // the chain goes on without the service
  ChangeClipboardChain(viewer, nullptr);
  DestroyWindow(viewer);
}

}  // namespace
