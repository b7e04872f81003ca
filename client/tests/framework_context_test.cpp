// The context's request list: one finished request is freed per purge, oldest first.
#include <gtest/gtest.h>

#include "FrameworkContext.h"
#include "http/HttpRequest.h"

namespace {
// Reset by the time-out test just before its purge.
int g_errors = 0;
int g_lastCode = 99;
void onError(int code, void*) {
  ++g_errors;
  g_lastCode = code;
}
}  // namespace

TEST(FrameworkContextPurge, FreesOneFinishedRequestPerCall) {
  FrameworkContext& context = FrameworkContext::instance();
  while (context.requestCount() > 0) context.purgeRequests();
  HttpRequest* requests[3];
  for (auto& request : requests) request = context.newHttpRequest();
  // An unsupported scheme ends each run at once: all three are finished.
  for (auto* request : requests) request->run("nohost://x", "", 0);
  EXPECT_EQ(context.requestCount(), 3u);
  // One purge frees one finished request, taking the count from 3 to 2. The next two purges take
  // it to 0.
  context.purgeRequests();
  EXPECT_EQ(context.requestCount(), 2u);
  context.purgeRequests();
  context.purgeRequests();
  EXPECT_EQ(context.requestCount(), 0u);
}

TEST(FrameworkContextPurge, KeepsUnfinishedRequests) {
  FrameworkContext& context = FrameworkContext::instance();
  while (context.requestCount() > 0) context.purgeRequests();
  HttpRequest* first = context.newHttpRequest();
  // A request that never ran is not finished and stays in the list.
  context.purgeRequests();
  EXPECT_EQ(context.requestCount(), 1u);
  HttpRequest* second = context.newHttpRequest();  // purges nothing either
  EXPECT_EQ(context.requestCount(), 2u);
  // A negative time-out puts both requests past their time, so two purges free them both.
  first->setTimeoutMs(-1);
  second->setTimeoutMs(-1);
  context.purgeRequests();
  context.purgeRequests();
  EXPECT_EQ(context.requestCount(), 0u);
}

TEST(FrameworkContextPurge, TimedOutRequestReportsErrorZero) {
  FrameworkContext& context = FrameworkContext::instance();
  HttpRequest* request = context.newHttpRequest();
  request->setCallbacks(nullptr, onError, nullptr);
  request->setTimeoutMs(-1);  // already past its time-out
  // Cleared right before the purge, so only this purge's error is counted. A time-out reports code
  // 0.
  g_errors = 0;
  context.purgeRequests();
  EXPECT_EQ(g_errors, 1);
  EXPECT_EQ(g_lastCode, 0);
}
