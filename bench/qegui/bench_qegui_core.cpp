// Times the operations the framework does most: small allocations (events, strings, container
// nodes), appends to strings and copies of shared containers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "qegui/QeMap.h"
#include "qegui/QeString.h"
#include "qegui/mempool.h"

namespace {

template <class F>
double millis(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void churn(void* (*alloc)(size_t), void (*release)(void*), int rounds) {
  std::vector<void*> live(256, nullptr);
  for (int i = 0; i < rounds; ++i) {
    // The multiplier is odd, so the slot is (i × 177) mod 256 and every 256 consecutive rounds
    // touch each slot once, in scattered order; i = 1 lands on slot 177.
    const size_t slot = (i * 2654435761u) % live.size();
    release(live[slot]);
    // Request sizes cycle from 8 to 248 bytes in steps of 8, so i = 1 asks for 16 bytes and i = 31
    // wraps back to 8.
    live[slot] = alloc(8 + (i % 31) * 8);
  }
  // Releases the survivors so each run ends holding nothing; a slot never filled still holds
  // nullptr here.
  for (void* p : live) release(p);
}

void* heapAlloc(size_t n) { return malloc(n); }
void heapFree(void* p) { free(p); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 2000000;
  std::printf("pool enabled: %s\n", qepool::enabled() ? "yes" : "no");
  std::printf("pool alloc/free, %d rounds:     %8.1f ms\n", rounds,
              millis([&] { churn(mp_alloc, mp_free, rounds); }));
  std::printf("C heap alloc/free, %d rounds:   %8.1f ms\n", rounds,
              millis([&] { churn(heapAlloc, heapFree, rounds); }));
  // Four threads each run a quarter of the rounds, so the total work matches the single-thread
  // runs, and the time includes starting and joining them.
  std::printf("pool, 4 threads x %d rounds:    %8.1f ms\n", rounds / 4, millis([&] {
                std::vector<std::thread> t;
                for (int i = 0; i < 4; ++i) t.emplace_back([&] { churn(mp_alloc, mp_free, rounds / 4); });
                for (auto& th : t) th.join();
              }));
  std::printf("string appends, %d chars:      %8.1f ms\n", rounds, millis([&] {
                QeString s;
                for (int i = 0; i < rounds; ++i) s.append(static_cast<wchar_t>(L'a' + i % 26));
                // Each append adds one character, so the length must equal rounds.
                if (s.length() != rounds) std::printf("unexpected length\n");
              }));
  QeMap<int, int> map;
  for (int i = 0; i < 1000; ++i) map.insert(i, i);
  std::printf("shared map copies (1000 keys):  %8.1f ms\n", millis([&] {
                long long sum = 0;
                // Integer division: with 2,000,000 rounds this makes 20,000 copies.
                for (int i = 0; i < rounds / 100; ++i) {
                  QeMap<int, int> copy = map;  // shares the block
                  sum += copy.value(i % 1000);
                }
                if (sum < 0) std::printf("unexpected sum\n");
              }));
  return 0;
}
