/*
 * Maps URL schemes to mapping objects that return resource bytes: "dll" holds byte arrays
 * registered in memory, keyed by the full URL text, and "file" reads from disk. read picks the
 * mapping for a URL's scheme. loadResourceData first loads the embedded theme pack into the dll
 * mapping once per process, so dll URLs are filled before the lookup.
 */
#include "qegui/QeResourceLib.h"

#include <atomic>
#include <mutex>

#include "qegui/QeFile.h"

QE_REGISTER_CLASS(QeResourceMapping, QeRttiObject, 'RMNG')
QE_REGISTER_CLASS(QeResourceMappingDLL, QeResourceMapping, 'RMLL')
QE_REGISTER_CLASS(QeResourceMappingFile, QeResourceMapping, 'RMFE')
QE_REGISTER_CLASS(QeResourceLib, QeRttiObject, 'RLIB')

namespace {
std::atomic<QeResourceLib*> g_lib{nullptr};
// Empty array that value returns by reference for a missing URL.
const QeByteArray g_nullBytes;
}  // namespace

bool QeResourceMapping::contains(const QeUrl& url) const { return map_.contains(url.toString()); }

QeByteArray QeResourceMapping::read(const QeUrl& url) const {
  return map_.value(url.toString());
}

void QeResourceMapping::add(const QeUrl& url, const QeByteArray& bytes) {
  map_.set(url.toString(), bytes);
}

const QeByteArray& QeResourceMapping::value(const QeUrl& url) const {
  const QeByteArray* b = map_.lookup(url.toString());
  return b ? *b : g_nullBytes;
}

// Answers from the disk, not from bytes added to the map.
bool QeResourceMappingFile::contains(const QeUrl& url) const { return QeFile::exists(url.path()); }

QeByteArray QeResourceMappingFile::read(const QeUrl& url) const {
  // Added bytes take precedence over the file; a file that cannot be opened gives an empty array.
  if (const QeByteArray* b = map_.lookup(url.toString())) return *b;
  QeFile file(url.path());
  if (!file.open(QeOpenRead)) return QeByteArray();
  return file.readAll();
}

QeResourceLib::QeResourceLib() {
  registerScheme(QeString(L"dll"), QeResourceMappingDLL::staticMetaClass());
  registerScheme(QeString(L"file"), QeResourceMappingFile::staticMetaClass());
}

QeResourceLib::~QeResourceLib() {
  for (const auto& e : static_cast<const QeMap<QeString, QeResourceMapping*>&>(schemes_))
    delete e.second;
}

QeResourceLib& QeResourceLib::instance() {
  QeResourceLib* l = g_lib.load(std::memory_order_acquire);
  if (l) return *l;
  QeResourceLib* fresh = new QeResourceLib();
  QeResourceLib* expected = nullptr;
  if (g_lib.compare_exchange_strong(expected, fresh)) return *fresh;
  delete fresh;
  return *expected;
}

// Rejects a taken scheme, a null class, a class outside QeResourceMapping, or one whose instance
// cannot be made; the created mapping belongs to the library and is deleted with it.
bool QeResourceLib::registerScheme(const QeString& scheme, const QeMetaClass* record) {
  if (schemes_.contains(scheme) || !record ||
      !record->inherits(QeResourceMapping::staticMetaClass()))
    return false;
  QeResourceMapping* m = qeCast<QeResourceMapping>(record->create());
  if (!m) return false;
  schemes_.insert(scheme, m);
  return true;
}

QeResourceMapping* QeResourceLib::mapping(const QeString& scheme) const {
  return schemes_.value(scheme, nullptr);
}

QeByteArray QeResourceLib::read(const QeUrl& url) const {
  QeResourceMapping* m = mapping(url.scheme());
  return m ? m->read(url) : QeByteArray();
}

bool registerEmbeddedPack(int count, const char* const* names, const unsigned char* data,
                          const unsigned int* sizes) {
  QeResourceLib& lib = QeResourceLib::instance();
  const QeString dll(L"dll");
  if (!lib.mapping(dll)) lib.registerScheme(dll, QeResourceMappingDLL::staticMetaClass());
  QeResourceMapping* m = qeCast<QeResourceMapping>(lib.mapping(dll));
  if (!m || count <= 0) return true;
  size_t offset = 0;
  for (int i = 0; i < count; ++i) {
    QeByteArray bytes(data + offset, static_cast<int>(sizes[i]));
    if (!bytes.isEmpty()) m->add(QeUrl(QeString(L"dll:///") + QeString(names[i])), bytes);
    offset += sizes[i];
  }
  return true;
}

// The framework's theme pack, generated at build time (theme_pack.cpp).
extern const int qeThemePackCount;
extern const char* const qeThemePackNames[];
extern const unsigned int qeThemePackSizes[];
extern const unsigned char qeThemePackData[];

void qeEnsureThemePack() {
  static std::once_flag once;
  // call_once keeps concurrent first callers from adding the pack twice.
  std::call_once(once, [] {
    registerEmbeddedPack(qeThemePackCount, qeThemePackNames, qeThemePackData, qeThemePackSizes);
  });
}

QeByteArray loadResourceData(const QeUrl& url) {
  qeEnsureThemePack();
  return QeResourceLib::instance().read(url);
}
