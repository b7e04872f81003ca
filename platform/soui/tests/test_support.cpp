/*
 * Implements the test helpers: a message pump that hands each queued message to the toolkit's
 * dispatcher until a condition holds or time runs out, the running program's folder, and a fixture
 * that builds the decoder, renderer, application and the program's own resources.
 */
#include "test_support.h"

namespace souitest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) SOUI::DispatchUiMessage(msg);
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    // Sleeps at most 10 ms, or less if input arrives, so done() and the deadline are rechecked
    // without spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

std::wstring ProgramDir() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

void AppFixture::SetUp() {
  using namespace SOUI;
  ASSERT_TRUE(CreateImgDecoderFactory(&decoder_, L"imgdecoder-gdip"));
  ASSERT_TRUE(CreateRenderFactory(&render_));
  render_->SetImgDecoderFactory(decoder_);
  app_ = std::make_unique<SApplication>(render_, GetModuleHandleW(nullptr), L"JZHOST");
  ASSERT_TRUE(CreateResProvider(RES_PE, &res_));
  ASSERT_TRUE(res_->Init(reinterpret_cast<WPARAM>(GetModuleHandleW(nullptr))));
  app_->AddResProvider(res_);
  app_->RegisterExtensions();
  ASSERT_TRUE(app_->InitUiDef(res_, L"uidef:test_init"));
}

void AppFixture::TearDown() {
  // The application goes first, before the resources and factories it was built on.
  app_.reset();
  res_.reset();
  render_.reset();
  decoder_.reset();
}

}  // namespace souitest
