/*
 * A name-to-accessor table for reading and writing object properties by name. The registry owns
 * its accessors and deletes them on replacement and in its destructor. itemRegistry is one
 * process-wide instance made on first use, with a compare-and-swap so that only one survives. get
 * and set look up the name and forward to the accessor.
 */
#include "qegui/QePropertyRegistry.h"

#include <atomic>

namespace {
std::atomic<QePropertyRegistry*> g_items{nullptr};
}  // namespace

QePropertyRegistry::~QePropertyRegistry() {
  for (const auto& entry : static_cast<const QeMap<QeString, QePropertyAccessor*>&>(map_))
    delete entry.second;
}

QePropertyRegistry& QePropertyRegistry::itemRegistry() {
  QePropertyRegistry* r = g_items.load(std::memory_order_acquire);
  if (r) return *r;
  QePropertyRegistry* fresh = new QePropertyRegistry();
  QePropertyRegistry* expected = nullptr;
  if (g_items.compare_exchange_strong(expected, fresh)) return *fresh;
  delete fresh;
  return *expected;
}

bool QePropertyRegistry::registerProperty(const QeString& name, QePropertyAccessor* accessor) {
  // operator[] adds an empty slot for a new name.
  QePropertyAccessor*& slot = map_[name];
  // Registering the same accessor again keeps it; a different one deletes the old.
  if (slot && slot != accessor) delete slot;
  slot = accessor;
  return true;
}

QeVariant QePropertyRegistry::get(const QeRttiObject* object, const QeString& name) const {
  QePropertyAccessor* const* a = map_.lookup(name);
  // An unknown name or a null accessor gives an empty QeVariant.
  return (a && *a) ? (*a)->get(object) : QeVariant();
}

bool QePropertyRegistry::set(QeRttiObject* object, const QeString& name,
                             const QeVariant& value) const {
  QePropertyAccessor* const* a = map_.lookup(name);
  // Nothing is set and false returned when the name has no accessor.
  if (!a || !*a) return false;
  (*a)->set(object, value);
  return true;
}
