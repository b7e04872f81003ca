/*
 * Process-wide cache of image data, indexed by key and by serial; it holds one reference to each
 * entry, which clear() releases.
 */
#include "qegui/QeImage.h"

QePixmapCache& QePixmapCache::instance() {
  static QePixmapCache* cache = new QePixmapCache;
  return *cache;
}

QeImageData* QePixmapCache::find(const QeString& key) const { return byKey_.value(key, nullptr); }

QeImageData* QePixmapCache::find(uint32_t serial) const { return byId_.value(serial, nullptr); }

void QePixmapCache::insert(QeImageData* d) {
  // A key already present is ignored and gains no reference.
  if (!d || byKey_.contains(d->key)) return;
  ++d->ref;
  byKey_.insert(d->key, d);
  byId_.insert(d->serial, d);
}

void QePixmapCache::releaseBitmaps() {
  // Frees the decoded pixels but keeps every entry and its reference.
  for (const auto& entry : byKey_) entry.second->releaseBitmap();
}

void QePixmapCache::clear() {
  // Emptied before the counts drop, so that a deleted image is never found again.
  QeMap<QeString, QeImageData*> held = byKey_;
  byKey_.clear();
  byId_.clear();
  for (const auto& entry : held)
    if (--entry.second->ref == 0) delete entry.second;
}
