// Images decoded by GDI+ (flat interface) from resource bytes.
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <vector>

#include "soui/res.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace SOUI {

// An object is always returned; for null, empty or undecodable data, or a size over INT_MAX, it
// has no bitmap and stays invalid.
std::shared_ptr<SImage> SImage::FromMemory(const void* data, size_t size) {
  auto img = std::make_shared<SImage>();
  if (!data || size == 0 || size > 0x7fffffff) return img;
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  if (!stream) return img;
  GpBitmap* bmp = nullptr;
  Status st = GdipCreateBitmapFromStream(stream, &bmp);
  stream->Release();
  if (st != Ok || !bmp) return img;
  img->bitmap_ = bmp;
  UINT w = 0, h = 0;
  GdipGetImageWidth(bmp, &w);
  GdipGetImageHeight(bmp, &h);
  img->width_ = static_cast<int>(w);
  img->height_ = static_cast<int>(h);

  UINT dims = 0;
  // Frames are counted along the first frame dimension the image reports; frames_ is only set when
  // GDI+ gives a count above zero.
  if (GdipImageGetFrameDimensionsCount(bmp, &dims) == Ok && dims > 0) {
    std::vector<GUID> list(dims);
    if (GdipImageGetFrameDimensionsList(bmp, list.data(), dims) == Ok) {
      img->dimension_ = list[0];
      UINT n = 1;
      if (GdipImageGetFrameCount(bmp, &img->dimension_, &n) == Ok && n > 0)
        img->frames_ = static_cast<int>(n);
    }
  }
  if (img->frames_ > 1) {
    // The frame delays of an animated GIF, in hundredths of a second.
    UINT bytes = 0;
    if (GdipGetPropertyItemSize(bmp, PropertyTagFrameDelay, &bytes) == Ok && bytes > 0) {
      std::vector<BYTE> buf(bytes);
      auto* item = reinterpret_cast<PropertyItem*>(buf.data());
      if (GdipGetPropertyItem(bmp, PropertyTagFrameDelay, bytes, item) == Ok) {
        const auto* v = static_cast<const UINT*>(item->value);
        size_t count = item->length / sizeof(UINT);
        // The delays are multiplied by 10 to get milliseconds, so a stored 5 becomes 50 ms.
        for (size_t i = 0; i < count; i++) img->delays_.push_back(static_cast<int>(v[i]) * 10);
      }
    }
  }
  return img;
}

SImage::~SImage() {
  if (bitmap_) GdipDisposeImage(static_cast<GpImage*>(bitmap_));
}

// A missing or zero delay gives 100 ms, and anything below 20 ms is raised to 20: a GIF frame
// stored as 1, which becomes 10 ms, plays for 20 ms.
int SImage::FrameDelayMs(int frame) const {
  int d = 100;
  if (frame >= 0 && frame < static_cast<int>(delays_.size()) && delays_[frame] > 0)
    d = delays_[frame];
  return d < 20 ? 20 : d;
}

// Frames outside 0 to frames_ - 1 are refused; the selected frame is the one Draw paints
// afterwards.
bool SImage::SelectFrame(int frame) {
  if (!bitmap_ || frame < 0 || frame >= frames_) return false;
  return GdipImageSelectActiveFrame(static_cast<GpImage*>(bitmap_), &dimension_,
                                    static_cast<UINT>(frame)) == Ok;
}

// Draws the src part of the image scaled into dst through a Graphics object created over the DC
// for this call only, with bicubic filtering and half-pixel offsets.
void SImage::Draw(HDC dc, const RECT& dst, const RECT& src) {
  if (!bitmap_) return;
  GpGraphics* g = nullptr;
  if (GdipCreateFromHDC(dc, &g) != Ok) return;
  GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
  GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  GdipDrawImageRectRectI(g, static_cast<GpImage*>(bitmap_), dst.left, dst.top,
                         dst.right - dst.left, dst.bottom - dst.top, src.left, src.top,
                         src.right - src.left, src.bottom - src.top, UnitPixel, nullptr, nullptr,
                         nullptr);
  GdipDeleteGraphics(g);
}

}  // namespace SOUI
