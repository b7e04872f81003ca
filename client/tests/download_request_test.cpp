// A download whose target cannot be created reports -1 and stays unfinished.
#include <gtest/gtest.h>

#include "http/DownloadRequest.h"

namespace {
int g_code = 99;
int g_progress = 0;
void onError(int code, void*) { g_code = code; }
void onProgress(int, const wchar_t*, int, void*) { ++g_progress; }
}  // namespace

TEST(DownloadRequest, UncreatableTargetReportsMinusOneAndStaysUnfinished) {
  DownloadRequest request;
  request.setUrl("https://localhost:1/pc_assistant/x.exe");
  request.setFileName(L"no\\such\\folder\\x.exe");
  request.download(onProgress, onError, nullptr);
  EXPECT_EQ(g_code, -1);
  EXPECT_EQ(g_progress, 0);
  EXPECT_FALSE(request.isFinished());
}
