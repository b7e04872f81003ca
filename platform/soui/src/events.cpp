// Event subscribers of a control.
#include "soui/events.h"

#include "soui/window.h"

namespace SOUI {

EventArgs::EventArgs(SWindow* s)
    : sender(s), idFrom(s ? s->GetID() : 0), nameFrom(s ? s->GetName().c_str() : L"") {}

bool SEventSet::subscribeEvent(int eventId, const ISubscriber& s) {
  for (auto& e : subs_)
    if (e.id == eventId && e.sub->equal(s)) return false;
  subs_.push_back({eventId, std::shared_ptr<ISubscriber>(s.clone())});
  return true;
}

bool SEventSet::unsubscribeEvent(int eventId, const ISubscriber& s) {
  for (auto it = subs_.begin(); it != subs_.end(); ++it) {
    if (it->id == eventId && it->sub->equal(s)) {
      subs_.erase(it);
      return true;
    }
  }
  return false;
}

bool SEventSet::FireEvent(EventArgs* e) {
  // A subscriber may unsubscribe while it runs: walk a copy that keeps each one alive.
  std::vector<Entry> copy = subs_;
  for (auto& s : copy) {
    if (s.id != e->GetID()) continue;
    if ((*s.sub)(e)) {
      e->handled++;
      return true;
    }
  }
  return false;
}

}  // namespace SOUI
