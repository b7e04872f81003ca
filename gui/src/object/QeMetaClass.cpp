#include "qegui/QeMetaClass.h"

#include "qegui/QeRttiObject.h"
#include "qegui/mempool.h"

namespace {
// Automatic ids: incremented before use, so the first class that asks gets 1. Plain data:
// records are built during static initialisation and on the GUI thread.
int32_t g_lastAutomaticId = 0;
}  // namespace

QeMetaClass::QeMetaClass(const char* name, int32_t id, Factory factory, const QeMetaClass* base,
                         size_t instanceSize)
    : name_(name), base_(base), id_(id != 0 ? id : ++g_lastAutomaticId), factory_(factory),
      size_(instanceSize) {
  QeClassRegistry& reg = QeClassRegistry::instance();
  if (!reg.containsId(id_)) reg.insert(this, name_, id_);
}

int32_t QeMetaClass::lastAutomaticId() { return g_lastAutomaticId; }

void* QeMetaClass::allocate() const { return mp_alloc(size_); }

void QeMetaClass::deallocate(void* block) { mp_free(block); }

QeRttiObject* QeMetaClass::create() const { return factory_ ? factory_() : nullptr; }

bool QeMetaClass::inherits(const QeMetaClass* other) const {
  if (!other) return false;
  for (const QeMetaClass* r = this; r; r = r->base_)
    if (r == other) return true;
  return false;
}

QeClassRegistry& QeClassRegistry::instance() {
  // Built on first use (static initialisers of any unit may register classes) and kept for the
  // life of the process: records are never freed either.
  static QeClassRegistry* registry = new QeClassRegistry();
  return *registry;
}

const QeMetaClass* QeClassRegistry::findByName(const QeString& name) const {
  return byName_.value(name, nullptr);
}

const QeMetaClass* QeClassRegistry::findById(int32_t id) const { return byId_.value(id, nullptr); }

void QeClassRegistry::insert(const QeMetaClass* record, const QeString& name, int32_t id) {
  if (!record || byName_.contains(name) || byId_.contains(id)) return;
  byName_.insert(name, record);
  byId_.insert(id, record);
}

QeRttiObject* QeClassRegistry::createByName(const QeString& name) const {
  const QeMetaClass* r = findByName(name);
  return r ? r->create() : nullptr;
}

QeRttiObject* QeClassRegistry::createById(int32_t id) const {
  const QeMetaClass* r = findById(id);
  return r ? r->create() : nullptr;
}
