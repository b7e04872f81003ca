#!/usr/bin/env bash
# Builds every fuzz target natively (clang, libFuzzer with address and undefined-behaviour
# checks) and runs each for a bounded time on its committed corpus (fuzz/corpus/<target>) plus
# a work corpus in the build folder. Prints per target the inputs run and the findings; fails
# when any target finds anything (crash, sanitizer report, broken invariant, time-out, leak).
#
#   FUZZ_SECONDS   time per target (default 10)
#   FUZZ_TARGETS   space-separated subset (default: all, in the order of targets.cmake)
#   FUZZ_OUT       build folder (default build/fuzz)
# A finding is kept as build/fuzz/findings/<target>-crash-... ; once mended, copy it into
# fuzz/corpus/<target>/ so every later run replays it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
out=${FUZZ_OUT:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-10}

# The native tools: clang with its libFuzzer runtime, cmake, ninja, and the libraries the
# fuzzed code uses (JSON, libuv, protobuf) in their native form.
. "$root/scripts/env.sh"
ensure_packages fuzz clang libclang-rt-14-dev cmake ninja-build nlohmann-json3-dev libuv1-dev \
  libprotobuf-dev protobuf-compiler

CXX=clang++ cmake -G Ninja -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$out" -j "${FUZZ_JOBS:-4}" >/dev/null
targets=${FUZZ_TARGETS:-$(cat "$out/targets.txt")}

mkdir -p "$out/findings"
failed=()
total=0
for t in $targets; do
  work="$out/corpus/$t"
  mkdir -p "$work" "$here/corpus/$t"
  log="$out/$t.log"
  rc=0
  dict=()
  [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
  # The work corpus comes first: new inputs go there, the committed seeds stay as they are.
  (cd "$out" && "./$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "${dict[@]}" \
     "$work" "$here/corpus/$t") >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  findings=$(grep -cE '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written' "$log" || true)
  if [ "$rc" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  total=$((total + ${runs:-0}))
  printf 'fuzz: %-22s %10s inputs  %d findings\n' "$t" "${runs:-?}" "$findings"
  if [ "$rc" -ne 0 ] || [ -z "$runs" ]; then
    failed+=("$t")
    grep -E 'invariant broken|ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -n 20 >&2 || true
  fi
done
echo "fuzz: $total inputs over all targets"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (logs in $out)" >&2
  exit 1
fi
