#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "winbase/window.h"

namespace {

const winbase::WindowClass kClass = {L"WinbaseTestWindow", CS_DBLCLKS, nullptr, nullptr};

// Writes down every message; destroys itself on WM_USER when asked to and deletes itself after
// its final message.
class TestWindow : public winbase::Window {
 public:
  explicit TestWindow(std::vector<UINT>* log, bool* finished)
      : log_(log), finished_(finished) {}
  ~TestWindow() override { depthAtDelete = nesting(); }
  static int depthAtDelete;

 protected:
  const winbase::WindowClass& windowClass() const override { return kClass; }
  bool processMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    log_->push_back(msg);
    if (msg == WM_USER) {
      DestroyWindow(hwnd);
      // Still inside our own message: the object must not be gone yet.
      log_->push_back(finished_ && *finished_ ? 0xDEAD : WM_USER);
      result = 42;
      return true;
    }
    if (msg == WM_USER + 1) {
      result = 7;
      return true;
    }
    return false;
  }
  void onFinalMessage(HWND) override {
    if (finished_) *finished_ = true;
    delete this;
  }

 private:
  std::vector<UINT>* log_;
  bool* finished_;
};
int TestWindow::depthAtDelete = -1;

TEST(WinbaseWindow, BindsOnTheFirstMessageAndRoutesTheRest) {
  std::vector<UINT> log;
  bool finished = false;
  TestWindow* w = new TestWindow(&log, &finished);
  // A sizable window: the system asks for its size limits while creating it.
  RECT r = {10, 20, 110, 70};
  HWND hwnd = w->create(nullptr, &r, L"t", WS_POPUP | WS_THICKFRAME, 0);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(w->hwnd(), hwnd);
  EXPECT_EQ(winbase::Window::fromHandle(hwnd), w);
  ASSERT_FALSE(log.empty());
  // Whatever came first (WM_GETMINMAXINFO on some systems) reached the object, and so did
  // WM_NCCREATE and WM_CREATE.
  EXPECT_EQ(std::count(log.begin(), log.end(), WM_NCCREATE), 1);
  // Wine sends WM_GETMINMAXINFO before WM_NCCREATE: a binding made at WM_NCCREATE loses it.
  EXPECT_EQ(log.front(), static_cast<UINT>(WM_GETMINMAXINFO));
  EXPECT_EQ(std::count(log.begin(), log.end(), WM_CREATE), 1);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 7);
  // Unhandled messages get the default answer.
  EXPECT_EQ(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc")), TRUE);
  wchar_t text[8] = {};
  GetWindowTextW(hwnd, text, 8);
  EXPECT_STREQ(text, L"abc");
  DestroyWindow(hwnd);
  EXPECT_TRUE(finished);
  EXPECT_EQ(log.back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST(WinbaseWindow, WindowDestroyedInItsOwnHandlerIsFinishedAfterTheHandler) {
  std::vector<UINT> log;
  bool finished = false;
  TestWindow* w = new TestWindow(&log, &finished);
  HWND hwnd = w->create(nullptr, nullptr, L"t", WS_POPUP, 0);
  ASSERT_NE(hwnd, nullptr);
  TestWindow::depthAtDelete = -1;
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 42);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(TestWindow::depthAtDelete, 0);
  // WM_DESTROY and WM_NCDESTROY came while WM_USER was handled, then the handler went on.
  auto destroyAt = std::find(log.begin(), log.end(), static_cast<UINT>(WM_NCDESTROY));
  ASSERT_NE(destroyAt, log.end());
  EXPECT_EQ(log.back(), static_cast<UINT>(WM_USER));
  EXPECT_EQ(winbase::Window::fromHandle(hwnd), nullptr);
}

TEST(WinbaseWindow, DeletingTheObjectDestroysItsWindow) {
  std::vector<UINT> log;
  TestWindow* w = new TestWindow(&log, nullptr);
  HWND hwnd = w->create(nullptr, nullptr, L"t", WS_POPUP, 0);
  ASSERT_NE(hwnd, nullptr);
  // Deleting from outside: the final message must not delete it a second time.
  struct Plain : winbase::Window {
    const winbase::WindowClass& windowClass() const override { return kClass; }
    bool processMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
  };
  Plain* p = new Plain();
  HWND other = p->create(nullptr, nullptr, L"p", WS_POPUP, 0);
  ASSERT_NE(other, nullptr);
  delete p;
  EXPECT_FALSE(IsWindow(other));
  DestroyWindow(hwnd);
}

// Refuses its own creation at one message and deletes itself after its final message. Its one
// instance lives in a static slot that deletion poisons instead of freeing: a write into the
// deleted object shows as a changed byte, whatever the heap would have done with the memory.
class RefusingWindow : public winbase::Window {
 public:
  static constexpr unsigned char kPoison = 0xA5;
  RefusingWindow(UINT refuseAt, std::vector<UINT>* log) : refuseAt_(refuseAt), log_(log) {}
  static void* operator new(size_t size);
  static void operator delete(void* p);
  static bool slotIsPoisoned();
  static int deletions;

 protected:
  const winbase::WindowClass& windowClass() const override { return kClass; }
  bool processMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    log_->push_back(msg);
    if (msg != refuseAt_) return false;
    result = msg == WM_NCCREATE ? FALSE : -1;
    return true;
  }
  void onFinalMessage(HWND) override { delete this; }

 private:
  UINT refuseAt_;
  std::vector<UINT>* log_;
};
int RefusingWindow::deletions = 0;
alignas(std::max_align_t) unsigned char g_refusingSlot[sizeof(RefusingWindow)];

void* RefusingWindow::operator new(size_t size) {
  if (size > sizeof(g_refusingSlot)) std::abort();
  return g_refusingSlot;
}
void RefusingWindow::operator delete(void* p) {
  std::memset(p, kPoison, sizeof(g_refusingSlot));
  ++deletions;
}
bool RefusingWindow::slotIsPoisoned() {
  return std::all_of(std::begin(g_refusingSlot), std::end(g_refusingSlot),
                     [](unsigned char b) { return b == kPoison; });
}

TEST(WinbaseWindow, RefusedCreationDoesNotTouchTheObjectItsFinalMessageDeleted) {
  for (UINT refuseAt : {static_cast<UINT>(WM_NCCREATE), static_cast<UINT>(WM_CREATE)}) {
    std::vector<UINT> log;
    RefusingWindow::deletions = 0;
    RefusingWindow* w = new RefusingWindow(refuseAt, &log);
    EXPECT_EQ(w->create(nullptr, nullptr, L"r", WS_POPUP, 0), nullptr) << refuseAt;
    // The final message came inside CreateWindowExW and the object deleted itself there.
    ASSERT_FALSE(log.empty()) << refuseAt;
    EXPECT_EQ(log.back(), static_cast<UINT>(WM_NCDESTROY)) << refuseAt;
    ASSERT_EQ(RefusingWindow::deletions, 1) << refuseAt;
    EXPECT_TRUE(RefusingWindow::slotIsPoisoned()) << "create() wrote into the deleted object, "
                                                  << "refused at " << refuseAt;
  }
  // The refused creations left nothing behind: the next object binds to its window as usual.
  std::vector<UINT> log;
  bool finished = false;
  TestWindow* w = new TestWindow(&log, &finished);
  HWND hwnd = w->create(nullptr, nullptr, L"t", WS_POPUP, 0);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(winbase::Window::fromHandle(hwnd), w);
  DestroyWindow(hwnd);
  EXPECT_TRUE(finished);
}

struct CenterCase {
  RECT owner;  // empty: no owner
  RECT window;
  RECT expected;
};

TEST(WinbaseCenter, CentresOverTheOwnerOrTheWorkAreaAndStaysInside) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int ww = work.right - work.left, wh = work.bottom - work.top;
  const int cx = work.left + ww / 2, cy = work.top + wh / 2;
  const CenterCase cases[] = {
      // No owner: the middle of the work area.
      {{0, 0, 0, 0}, {0, 0, 200, 100}, {cx - 100, cy - 50, cx + 100, cy + 50}},
      // Over a visible owner.
      {{work.left + 100, work.top + 100, work.left + 500, work.top + 400},
       {0, 0, 200, 100},
       {work.left + 200, work.top + 200, work.left + 400, work.top + 300}},
      // An owner in the corner: the window is pushed back into the work area.
      {{work.left, work.top, work.left + 40, work.top + 40},
       {0, 0, 200, 100},
       {work.left, work.top, work.left + 200, work.top + 100}},
  };
  for (const CenterCase& c : cases) {
    HWND owner = nullptr;
    if (c.owner.right > c.owner.left) {
      owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, c.owner.left, c.owner.top,
                              c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr,
                              nullptr, nullptr, nullptr);
      ASSERT_NE(owner, nullptr);
    }
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, c.window.left, c.window.top,
                             c.window.right - c.window.left, c.window.bottom - c.window.top, owner,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(winbase::centerWindow(w));
    RECT got;
    GetWindowRect(w, &got);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
    DestroyWindow(w);
    if (owner) DestroyWindow(owner);
  }
  EXPECT_FALSE(winbase::centerWindow(nullptr));
}

}  // namespace
