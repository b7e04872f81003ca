// The image decoder (GDI+) and render factories.
#include <objidl.h>
#include <gdiplus.h>

#include <cwchar>

#include "soui/res.h"

namespace SOUI {
namespace {

// Starts GDI+ when constructed and shuts it down when destroyed, but only if startup succeeded, so
// GDI+ stays up as long as references to this factory remain.
class GdipDecoderFactory : public TObjRefImpl<IImgDecoderFactory> {
 public:
  GdipDecoderFactory() {
    Gdiplus::GdiplusStartupInput in;
    ok_ = Gdiplus::GdiplusStartup(&token_, &in, nullptr) == Gdiplus::Ok;
  }
  ~GdipDecoderFactory() override {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

class RenderFactory : public TObjRefImpl<IRenderFactory> {
 public:
  void SetImgDecoderFactory(IImgDecoderFactory* f) override { decoder_ = f; }
  IImgDecoderFactory* GetImgDecoderFactory() override { return decoder_; }

 private:
  SAutoRefPtr<IImgDecoderFactory> decoder_;
};

}  // namespace

// Only the name "imgdecoder-gdip" is known; if GDI+ fails to start, the new factory is released
// and out stays null.
bool CreateImgDecoderFactory(IImgDecoderFactory** out, const wchar_t* name) {
  if (!out) return false;
  *out = nullptr;
  if (!name || std::wcscmp(name, L"imgdecoder-gdip") != 0) return false;
  auto* f = new GdipDecoderFactory();
  if (!f->ok()) {
    f->Release();
    return false;
  }
  *out = f;
  return true;
}

// The factory holds its decoder factory by counted reference, and setting a new one replaces the
// old.
bool CreateRenderFactory(IRenderFactory** out) {
  if (!out) return false;
  *out = new RenderFactory();
  return true;
}

}  // namespace SOUI
