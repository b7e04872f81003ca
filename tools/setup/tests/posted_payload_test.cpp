/*
 * Tests for setup::postOwned and setup::takePosted, which pass heap objects through a window
 * message. A successful post hands ownership to the message, and the receiver takes it back from
 * wParam or lParam. A failed post frees every payload at once. Tracked counts its destructions, so
 * each test can see exactly when a payload was freed and how many times.
 */
#include "setup/posted_payload.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

// Counts its destructions so a test sees whether a payload was freed, and how often.
struct Tracked {
  explicit Tracked(int* freed) : freed(freed) {}
  ~Tracked() { ++*freed; }
  int* freed;
};

constexpr UINT kMsg = WM_USER + 201;

// A message-only window, so PeekMessageW can pull the posted message without showing anything.
HWND messageWindow() {
  return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(PostedPayload, ReceiverTakesBothObjectsOfAPostedMessage) {
  HWND hwnd = messageWindow();
  ASSERT_NE(hwnd, nullptr);
  int freed = 0;
  ASSERT_TRUE(setup::postOwned(hwnd, kMsg, std::make_unique<std::wstring>(L"a\\b.dll"),
                               std::make_unique<Tracked>(&freed)));
  // Nothing may be freed while the message is still in the queue.
  EXPECT_EQ(freed, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, kMsg, kMsg, PM_REMOVE));
  auto name = setup::takePosted<std::wstring>(msg.wParam);
  auto tracked = setup::takePosted<Tracked>(msg.lParam);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, L"a\\b.dll");
  tracked.reset();
  EXPECT_EQ(freed, 1);
  DestroyWindow(hwnd);
}

TEST(PostedPayload, FailedPostFreesEveryPayload) {
  HWND hwnd = messageWindow();
  ASSERT_NE(hwnd, nullptr);
  // Posting to a destroyed window makes the post fail.
  ASSERT_TRUE(DestroyWindow(hwnd));
  int freedW = 0, freedL = 0;
  EXPECT_FALSE(setup::postOwned(hwnd, kMsg, std::make_unique<Tracked>(&freedW),
                                std::make_unique<Tracked>(&freedL)));
  EXPECT_EQ(freedW, 1);
  EXPECT_EQ(freedL, 1);
  int freedOnly = 0;
  EXPECT_FALSE(setup::postOwned(hwnd, kMsg, std::make_unique<Tracked>(&freedOnly)));
  EXPECT_EQ(freedOnly, 1);
}

TEST(PostedPayload, PlainLParamTravelsBesideAHeapWParam) {
  HWND hwnd = messageWindow();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(setup::postOwned(hwnd, kMsg, std::make_unique<std::wstring>(L"C:\\x"), 7));
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, kMsg, kMsg, PM_REMOVE));
  EXPECT_EQ(*setup::takePosted<std::wstring>(msg.wParam), L"C:\\x");
  EXPECT_EQ(msg.lParam, 7);
  // A zero parameter gives back an empty pointer instead of an object.
  EXPECT_FALSE(setup::takePosted<std::wstring>(0));
  DestroyWindow(hwnd);
}

}  // namespace
