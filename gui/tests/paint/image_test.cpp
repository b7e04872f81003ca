/*
 * Tests QeImage loading from the embedded pack, from memory and from a file URL, frame selection
 * in animated pictures, and how QePixmapCache shares decoded data. Images for one key share a
 * QeImageData with a serial and a reference count, and the cache keeps its own count, so data
 * outlives its handles until the cache is cleared. Pixels are read back as ARGB through GDI+.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <gdiplus.h>

#include "qegui/QeImage.h"
#include "qegui/QeResourceLib.h"

namespace {

// Reads one pixel as ARGB through the GDI+ flat API; c stays 0 if the call fails, which reads as
// transparent black.
uint32_t pixelOf(const QeImage& img, int x, int y) {
  Gdiplus::ARGB c = 0;
  Gdiplus::DllExports::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(img.bitmap()), x, y, &c);
  return c;
}

TEST(QeImageTest, StillPngFromAnEmbeddedPackDecodes) {
  const QeImage img = loadImage(QeUrl("dll:///still.png"));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(QeSize(8, 6), img.size());
  EXPECT_EQ(0xFF0000C8u, pixelOf(img, 0, 0));
  EXPECT_EQ(0xFFD2A0C8u, pixelOf(img, 7, 4));  // (210, 160, 200)
  // The top byte is alpha.
  EXPECT_EQ(0u, pixelOf(img, 7, 5) >> 24);     // transparent corner
}

TEST(QeImageTest, StillImageHasOneFrameAndNoDelay) {
  QeImage img = loadImage(QeUrl("dll:///still.png"));
  EXPECT_EQ(1, img.frameCount());
  EXPECT_EQ(0, img.frameDelay());
  // A still picture has one frame, so any request wraps to frame 0.
  img.setActiveFrame(3);
  EXPECT_EQ(0, img.activeFrame());
}

TEST(QeImageTest, AnimatedGifSelectsFramesModuloTheirCount) {
  QeImage img = loadImage(QeUrl("dll:///anim.gif"));
  ASSERT_FALSE(img.isNull());
  ASSERT_EQ(3, img.frameCount());
  const struct {
    int request, frame, delay;
    uint32_t colour;
  } cases[] = {{0, 0, 100, 0xFFFF0000}, {1, 1, 200, 0xFF00FF00}, {2, 2, 300, 0xFF0000FF},
               {4, 1, 200, 0xFF00FF00}, {3, 0, 100, 0xFFFF0000}};
  for (const auto& c : cases) {
    img.setActiveFrame(c.request);
    EXPECT_EQ(c.frame, img.activeFrame()) << c.request;
    EXPECT_EQ(c.delay, img.frameDelay()) << c.request;
    EXPECT_EQ(c.colour, pixelOf(img, 1, 1)) << c.request;
  }
}

TEST(QeImageTest, SameUrlGivesTheSameSharedDataHeldByTheCache) {
  const QeImageData* first;
  {
    const QeImage a = loadImage(QeUrl("dll:///still.png"));
    const QeImage b = loadImage(QeUrl("dll:///still.png"));
    first = a.data();
    EXPECT_EQ(a.data(), b.data());
    // Shared data carries one serial, so both handles report the same.
    EXPECT_EQ(a.serial(), b.serial());
  }
  // Every handle is gone; the cache's count keeps the picture.
  const QeImageData* cached = QePixmapCache::instance().find(QeString(L"dll:///still.png"));
  EXPECT_EQ(first, cached);
  ASSERT_NE(nullptr, cached);
  // With both handles gone only the cache's own count is left, so ref is 1.
  EXPECT_EQ(1, cached->ref);
  EXPECT_EQ(cached, QePixmapCache::instance().find(cached->serial));
  EXPECT_EQ(first, QeImage::fromCache(QeString(L"dll:///still.png")).data());
}

TEST(QeImageTest, UndecodableBytesGiveACachedNullImage) {
  const QeImage a = loadImage(QeUrl("dll:///junk.png"));
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(QeSize(0, 0), a.size());
  EXPECT_EQ(0, a.frameCount());
  const QeImage b = loadImage(QeUrl("dll:///junk.png"));
  // Undecodable bytes still leave a cached data record that both loads share, whereas a missing
  // resource gives no data at all.
  ASSERT_NE(nullptr, a.data());
  EXPECT_EQ(a.data(), b.data());
}

TEST(QeImageTest, MissingResourceGivesTheNullImage) {
  const QeImage img = loadImage(QeUrl("dll:///no-such-picture.png"));
  EXPECT_TRUE(img.isNull());
  EXPECT_EQ(nullptr, img.data());
}

TEST(QeImageTest, FromDataIgnoresBytesForACachedKey) {
  const QeByteArray still = loadResourceData(QeUrl("dll:///still.png"));
  const QeImage a = QeImage::fromData(QeString(L"mem:one"), still);
  // The key is already cached, so these two bytes are never decoded and b shares a's picture.
  const QeImage b = QeImage::fromData(QeString(L"mem:one"), QeByteArray("xx", 2));
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(QeSize(8, 6), b.size());
  EXPECT_TRUE(QeImage::fromData(QeString(L"mem:empty"), QeByteArray()).isNull());
}

TEST(QeImageTest, PngFileIsReadThroughAFileUrl) {
  const QeByteArray bytes = loadResourceData(QeUrl("dll:///still.png"));
  ASSERT_FALSE(bytes.isEmpty());
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  QeString path = QeString(dir) + L"qegui_paint_still.png";
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(nullptr, f);
  fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
  fclose(f);
  QeString url(L"file:///");
  // Builds the file URL from the temp path, turning each backslash into a forward slash.
  for (int i = 0; i < path.length(); ++i) url += path.at(i) == L'\\' ? L'/' : path.at(i);
  const QeImage img = loadImage(QeUrl(url));
  // The file is deleted before the checks; the image was already decoded and does not need it.
  DeleteFileW(path.c_str());
  ASSERT_FALSE(img.isNull()) << "url";
  EXPECT_EQ(QeSize(8, 6), img.size());
  EXPECT_EQ(0xFF0000C8u, pixelOf(img, 0, 0));
}

TEST(QeImageTest, ClearingTheCacheKeepsHeldImagesAlive) {
  const QeImage held = loadImage(QeUrl("dll:///border.png"));
  const uint32_t serial = held.serial();
  ASSERT_FALSE(held.isNull());
  QePixmapCache::instance().clear();
  // clear empties the cache, yet held keeps its data, now its sole holder with ref 1.
  EXPECT_EQ(0, QePixmapCache::instance().count());
  EXPECT_EQ(QeSize(6, 6), held.size());
  EXPECT_EQ(1, held.data()->ref);
  const QeImage again = loadImage(QeUrl("dll:///border.png"));
  // After the clear a load decodes again, giving new data with a new serial.
  EXPECT_NE(serial, again.serial());
  EXPECT_NE(held.data(), again.data());
}

}  // namespace
