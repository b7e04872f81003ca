// The bus: order, removal rules, and listeners that change the bus while it fires.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "event/DispatchEvent.h"

namespace {

struct Recorder {
  // Every call from every listener, in the order the bus made them.
  std::vector<std::pair<std::string, intptr_t>> calls;
};

struct Listener {
  Listener(Recorder* r, const char* t) : rec(r), tag(t) {}
  Recorder* rec;
  std::string tag;
  // Runs after the call is recorded, so a listener can change the bus in the middle of a fire.
  std::function<void()> action;
};

void record(intptr_t value, void* owner) {
  auto* l = static_cast<Listener*>(owner);
  l->rec->calls.emplace_back(l->tag, value);
  if (l->action) l->action();
}

}  // namespace

TEST(DispatchEvent, CallsListenersInOrderAddedWithOwnerAndValue) {
  DispatchEvent bus;
  Recorder rec;
  Listener a{&rec, "a"}, b{&rec, "b"};
  bus.addListener("PLATFORM_LOGIN_STATE", record, &a);
  bus.addListener("PLATFORM_LOGIN_STATE", record, &b);
  // Both listeners receive 17 in the order they were added, a then b.
  bus.fire("PLATFORM_LOGIN_STATE", 17);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0], std::make_pair(std::string("a"), intptr_t(17)));
  EXPECT_EQ(rec.calls[1], std::make_pair(std::string("b"), intptr_t(17)));
}

TEST(DispatchEvent, CarriesAFullPointerValue) {
  DispatchEvent bus;
  Recorder rec;
  Listener a{&rec, "a"};
  bus.addListener("X", record, &a);
  int object = 0;
  // The value is a full intptr_t, so a pointer survives the round trip unchanged.
  bus.fire("X", reinterpret_cast<intptr_t>(&object));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(reinterpret_cast<int*>(rec.calls[0].second), &object);
}

TEST(DispatchEvent, RemoveTakesOnlyTheFirstEntryOfTheOwner) {
  DispatchEvent bus;
  Recorder rec;
  Listener a{&rec, "a"}, b{&rec, "b"};
  bus.addListener("E", record, &a);
  bus.addListener("E", record, &b);
  bus.addListener("E", record, &a);
  // With listeners a, b, a, removing a drops only the first entry, so the fire calls b and then
  // the remaining a.
  bus.removeListener("E", &a);
  bus.fire("E", 1);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].first, "b");
  EXPECT_EQ(rec.calls[1].first, "a");
}

TEST(DispatchEvent, RemovingTheLastListenerErasesTheName) {
  DispatchEvent bus;
  Recorder rec;
  Listener a{&rec, "a"};
  bus.addListener("E", record, &a);
  bus.removeListener("E", &a);
  EXPECT_EQ(bus.listenerCount("E"), 0u);
  bus.fire("E", 1);
  // Firing a name that has no listeners, whether erased or never added, calls nothing.
  bus.fire("unknown", 1);
  EXPECT_TRUE(rec.calls.empty());
}

TEST(DispatchEvent, ListenerAddedDuringFireRunsInTheSameFire) {
  DispatchEvent bus;
  Recorder rec;
  Listener late{&rec, "late"};
  Listener a{&rec, "a"};
  // `late` is added while a runs, and it is called in the same fire right after a.
  a.action = [&] { bus.addListener("E", record, &late); };
  bus.addListener("E", record, &a);
  bus.fire("E", 5);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[1].first, "late");
}

// A listener that removes itself, others, or every entry of the name (erasing it) while the
// bus walks the name's list: the walk goes on over what is left and never touches freed entries.
struct RemovalCase {
  const char* name;
  std::vector<int> removedByFirst;  // indexes of listeners the first one removes
  std::vector<std::string> called;
};

class DispatchEventRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(DispatchEventRemoval, WalkSurvivesRemovalDuringFire) {
  const RemovalCase& c = GetParam();
  DispatchEvent bus;
  Recorder rec;
  // The vector is never resized after this, so the &ls[i] owner pointers stay valid.
  std::vector<Listener> ls{{&rec, "0"}, {&rec, "1"}, {&rec, "2"}};
  ls[0].action = [&] {
    for (int i : c.removedByFirst) bus.removeListener("E", &ls[i]);
  };
  for (auto& l : ls) bus.addListener("E", record, &l);
  bus.fire("E", 0);
  std::vector<std::string> called;
  for (auto& call : rec.calls) called.push_back(call.first);
  EXPECT_EQ(called, c.called);
}

// Each case lists the tags that a single fire is expected to call, in order. When everything is
// removed, only listener 0 runs, because the name is erased under the walk.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchEventRemoval,
    ::testing::Values(RemovalCase{"self", {0}, {"0", "2"}},
                      RemovalCase{"next", {1}, {"0", "2"}},
                      RemovalCase{"all", {0, 1, 2}, {"0"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

TEST(DispatchEvent, NullCallbackIsIgnored) {
  DispatchEvent bus;
  // A null callback adds no entry, so the count stays 0.
  bus.addListener("E", nullptr, nullptr);
  EXPECT_EQ(bus.listenerCount("E"), 0u);
}
