// Guarded pointer registry: target object -> addresses of the pointer variables that guard it.
// A hash map with chained buckets from the memory pool (constant-time lookups on average).
#include "qegui/QeGuard.h"

#include <atomic>
#include <unordered_map>
#include <vector>

#include "qegui/QePoolAllocator.h"

namespace {

typedef std::vector<QeObject**, QePoolAllocator<QeObject**>> Slots;
typedef std::unordered_map<const QeObject*, Slots, std::hash<const QeObject*>,
                           std::equal_to<const QeObject*>,
                           QePoolAllocator<std::pair<const QeObject* const, Slots>>>
    GuardMap;

std::atomic<GuardMap*> g_map{nullptr};

GuardMap& registry() {
  GuardMap* m = g_map.load(std::memory_order_acquire);
  if (m) return *m;
  GuardMap* fresh = new GuardMap();
  fresh->max_load_factor(1.0f);
  GuardMap* expected = nullptr;
  if (g_map.compare_exchange_strong(expected, fresh)) return *fresh;
  delete fresh;
  return *expected;
}

}  // namespace

void QeGuardBase::attach(QeObject** variable) {
  if (!variable || !*variable) return;
  // The slot list is keyed by the variable's current target, so null targets are never recorded.
  Slots& slots = registry()[*variable];
  // A slot freed by detach is reused before the list grows; attaching the same variable twice
  // takes two slots.
  for (QeObject**& s : slots) {
    if (!s) {
      s = variable;
      return;
    }
  }
  slots.push_back(variable);
}

void QeGuardBase::detach(QeObject** variable) {
  if (!variable || !*variable) return;
  GuardMap& map = registry();
  // Lookup uses *variable, so detach needs the variable to still point at the target it was
  // attached with.
  auto it = map.find(*variable);
  if (it == map.end()) return;
  for (QeObject**& s : it->second) {
    if (s == variable) {
      s = nullptr;
      return;
    }
  }
}

void QeGuardBase::objectDestroyed(QeObject* object) {
  // The map is only loaded, so destroying an object never creates the registry.
  GuardMap* map = g_map.load(std::memory_order_acquire);
  if (!map) return;
  auto it = map->find(object);
  if (it == map->end()) return;
  for (QeObject** s : it->second)
    if (s) *s = nullptr;
  map->erase(it);
}

int QeGuardBase::guardCount(const QeObject* object) {
  GuardMap* map = g_map.load(std::memory_order_acquire);
  if (!map) return 0;
  auto it = map->find(object);
  if (it == map->end()) return 0;
  int n = 0;
  for (QeObject** s : it->second)
    if (s) ++n;
  return n;
}
