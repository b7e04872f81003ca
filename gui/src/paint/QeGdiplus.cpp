/*
 * Starts and stops GDI+ once per process, keeping its token and a running flag. Shutdown first
 * releases the pixmap cache's bitmaps and clears it while GDI+ still runs. The helpers give each
 * graphics object the shared render settings and build string formats with extra flags.
 */
#include "qegui/QeGdiplus.h"

#include "QeGdiplusPrivate.h"
#include "qegui/QeImage.h"

namespace {
ULONG_PTR g_token = 0;
bool g_running = false;
}  // namespace

bool qeGdiplusStartup() {
  // Repeated startup is a no-op while running.
  if (g_running) return true;
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  // On failure the flag stays false, so a later call tries again.
  if (Gdiplus::GdiplusStartup(&g_token, &input, nullptr) != Gdiplus::Ok) return false;
  g_running = true;
  return true;
}

void qeGdiplusShutdown() {
  if (!g_running) return;
  // Items may still hold images: their bitmaps go while GDI+ still runs.
  QePixmapCache::instance().releaseBitmaps();
  QePixmapCache::instance().clear();
  Gdiplus::GdiplusShutdown(g_token);
  g_token = 0;
  g_running = false;
}

bool qeGdiplusRunning() { return g_running; }

namespace qepaint {

void applyRenderSettings(Gdiplus::GpGraphics* g) {
  if (!g) return;
  gp::GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAliasGridFit);
  gp::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeLowQuality);
  gp::GdipSetCompositingQuality(g, Gdiplus::CompositingQualityHighSpeed);
}

Gdiplus::GpStringFormat* createStringFormat(int extraFlags) {
  Gdiplus::GpStringFormat* generic = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;
  if (gp::GdipStringFormatGetGenericDefault(&generic) != Gdiplus::Ok || !generic) return nullptr;
  // Flags are set on the clone, so the generic default itself is left as it was.
  if (gp::GdipCloneStringFormat(generic, &format) != Gdiplus::Ok || !format) return nullptr;
  INT flags = 0;
  gp::GdipGetStringFormatFlags(format, &flags);
  // The format's existing flags are kept and extraFlags are added.
  gp::GdipSetStringFormatFlags(format, flags | extraFlags);
  return format;
}

}  // namespace qepaint
