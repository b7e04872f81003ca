// Internal helpers shared by the painting, image and font code: the GDI+ flat API, the
// rendering settings every graphics object gets, colour conversion and font creation.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "qegui/QeColor.h"
#include "qegui/QeString.h"

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpStatus;

class QeFont;

namespace qepaint {

// Text hint 3 (anti-alias with grid fit), interpolation 1 (low quality), compositing 1 (high
// speed): chosen for speed, applied to every device's graphics object and to measuring.
void applyRenderSettings(Gdiplus::GpGraphics* g);

inline Gdiplus::ARGB argbOf(const QeColor& c) { return c.argb(); }
// Text is never drawn fully opaque: alpha 255 becomes 254 (the layered window's text look).
inline Gdiplus::ARGB textArgbOf(const QeColor& c) {
  QeColor t = c;
  if (t.a == 255) t.a = 254;
  return t.argb();
}

// The font's GDI+ font in pixel units. An unknown family falls back to the generic sans-serif
// family, so that text that is drawn is also measured. Null when no font could be made; the
// caller deletes the result with GdipDeleteFont.
Gdiplus::GpFont* createFont(const QeFont& font);
// A clone of the generic default string format with the given flags added; caller deletes it.
Gdiplus::GpStringFormat* createStringFormat(int extraFlags);

}  // namespace qepaint
