/*
 * Returns the cached image for a URL, or reads and decodes its bytes on a miss; an unreadable URL
 * gives an empty, uncached image.
 */
#include "qegui/QeImage.h"
#include "qegui/QeResourceLib.h"

QeImage loadImage(const QeUrl& url) {
  qeEnsureThemePack();
  const QeString key = url.toString();
  QeImage cached = QeImage::fromCache(key);
  if (cached.data()) return cached;
  const QeByteArray bytes = QeResourceLib::instance().read(url);
  if (bytes.isNull()) return QeImage();
  return QeImage::fromData(key, bytes);
}
