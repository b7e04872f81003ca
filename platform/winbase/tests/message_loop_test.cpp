/*
 * Drives MessageLoop against a real window whose procedure appends each WM_APP-range message to a
 * vector found through GWLP_USERDATA. It checks that a filter swallows its message, that an idle
 * handler can end the loop, and that removing both hooks leaves a plain loop.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "winbase/message_loop.h"

namespace {

// Swallows one message number and counts the rest.
struct Swallow : winbase::MessageFilter {
  UINT swallowed;
  std::vector<UINT> seen;
  explicit Swallow(UINT m) : swallowed(m) {}
  bool filterMessage(MSG* msg) override {
    seen.push_back(msg->message);
    return msg->message == swallowed;
  }
};

// Posts the quit from the first idle moment.
struct QuitWhenIdle : winbase::IdleHandler {
  int calls = 0;
  void onIdle() override {
    // Only the first idle call posts the quit, with exit code 5, which run() must then return.
    if (++calls == 1) PostQuitMessage(5);
  }
};

LRESULT CALLBACK recordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_APP) {
    auto* got = reinterpret_cast<std::vector<UINT>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    got->push_back(msg);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(WinbaseMessageLoop, FiltersSwallowAndIdleRunsWhenTheQueueEmpties) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = recordProc;
  wc.lpszClassName = L"WinbaseLoopTest";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"WinbaseLoopTest", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  std::vector<UINT> dispatched;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dispatched));

  winbase::MessageLoop loop;
  Swallow filter(WM_APP + 1);
  QuitWhenIdle idle;
  loop.addFilter(&filter);
  loop.addIdleHandler(&idle);
  PostMessageW(hwnd, WM_APP, 0, 0);
  PostMessageW(hwnd, WM_APP + 1, 0, 0);
  PostMessageW(hwnd, WM_APP + 2, 0, 0);
  // The three posted messages are handled before the queue empties, so the quit from the idle
  // handler arrives after them.
  EXPECT_EQ(loop.run(), 5);
  EXPECT_EQ(dispatched, (std::vector<UINT>{WM_APP, WM_APP + 2}));
  // Only a lower bound: the filter also sees any messages the system posts to this thread.
  EXPECT_GE(filter.seen.size(), 3u);
  // The idle handler ran only once the three posted messages were through.
  EXPECT_GE(idle.calls, 1);

  // Without hooks the loop is a plain loop.
  loop.removeFilter(&filter);
  loop.removeIdleHandler(&idle);
  PostMessageW(hwnd, WM_APP + 1, 0, 0);
  PostQuitMessage(0);
  dispatched.clear();
  // The quit was posted after WM_APP + 1, so that message still reaches the window before run()
  // returns 0.
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(dispatched, (std::vector<UINT>{WM_APP + 1}));
  DestroyWindow(hwnd);
}

}  // namespace
