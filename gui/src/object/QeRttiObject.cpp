/*
 * The root of the class system: each object can name its runtime class record, test whether it is
 * a kind of a class by walking base records, and is allocated from the memory pool. The
 * QeRttiObject record is made on first use and entered in the class registry during static
 * initialisation. Destruction tells the counted-reference registry, if there is one, so references
 * read null.
 */
#include "qegui/QeRttiObject.h"

#include <new>

#include "qegui/QeCountedRef.h"
#include "qegui/mempool.h"

const QeMetaClass* QeRttiObject::staticMetaClass() {
  static const QeMetaClass* record = new QeMetaClass(
      "QeRttiObject", 'QROT', []() -> QeRttiObject* { return new QeRttiObject(); }, nullptr,
      sizeof(QeRttiObject));
  return record;
}

bool QeRttiObject::registerClass() {
  QeClassRegistry& reg = QeClassRegistry::instance();
  // Registration is skipped if the name is already present.
  if (reg.containsName(QeString("QeRttiObject"))) return true;
  const QeMetaClass* r = staticMetaClass();
  reg.insert(r, r->name(), 'QROT');
  return true;
}

static const bool qe_registered_QeRttiObject = QeRttiObject::registerClass();

const QeMetaClass* QeRttiObject::metaObject() const { return staticMetaClass(); }

QeRttiObject::~QeRttiObject() {
  // existing() never creates the registry, so objects that never had a reference do no work here.
  if (QeRefRegistry* r = QeRefRegistry::existing()) r->objectDestroyed(this);
}

bool QeRttiObject::isKindOf(const QeMetaClass* record) const {
  if (!record) return false;
  // Walks from this class up through its bases.
  for (const QeMetaClass* r = metaObject(); r; r = r->base())
    if (r == record) return true;
  return false;
}

bool QeRttiObject::isKindOf(const QeString& className) const {
  // An unknown name finds no record, so the result is false.
  return isKindOf(QeClassRegistry::instance().findByName(className));
}

void* QeRttiObject::operator new(size_t size) {
  void* p = mp_alloc(size);
  // A null pool block becomes std::bad_alloc, as operator new requires.
  if (!p) throw std::bad_alloc();
  return p;
}

void QeRttiObject::operator delete(void* block) { mp_free(block); }
