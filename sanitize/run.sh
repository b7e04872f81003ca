#!/usr/bin/env bash
# Builds the KCP core's tests and the KCP connection and acceptor tests natively (clang, address
# and undefined-behaviour checks, Debian's googletest) into build/sanitize and runs them. Prints
# every test that ran and gtest's count; fails on any failed test or sanitizer report.
#
#   SANITIZE_OUT   build folder (default build/sanitize)
#   SANITIZE_JOBS  build jobs (default 4)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
out=${SANITIZE_OUT:-$root/build/sanitize}

. "$root/scripts/env.sh"
ensure_packages sanitize clang libclang-rt-14-dev cmake ninja-build pkgconf libuv1-dev googletest \
  libgtest-dev libgmock-dev

CXX=clang++ cmake -G Ninja -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$out" -j "${SANITIZE_JOBS:-4}" >/dev/null

# Leaks count as findings; a report stops the program with a non-zero status.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for prog in kcp_core_sanitized vqnetwork_kcp_sanitized; do
  log="$out/$prog.log"
  rc=0
  (cd "$out" && "./$prog" --gtest_color=no) >"$log" 2>&1 || rc=$?
  grep -E '^\[ +(OK|FAILED) +\] [^ ]+' "$log" |
    sed -E "s/^\[ +(OK|FAILED) +\] /sanitize: $prog: \1 /; s/ \([0-9]+ ms\)\$//" | sort -u
  summary=$(grep -E '^\[==========\] [0-9]+ tests? from' "$log" | tail -n 1 || true)
  echo "sanitize: $prog: ${summary:-no gtest summary}"
  if [ "$rc" -ne 0 ] || grep -qE '^(==[0-9]+==ERROR|SUMMARY: )|runtime error' "$log"; then
    grep -E '==ERROR|SUMMARY|runtime error|Failure' "$log" | head -n 20 >&2 || true
    echo "sanitize: $prog FAILED (log in $log)" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "sanitize: passed"
