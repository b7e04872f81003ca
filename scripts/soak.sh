#!/usr/bin/env bash
# Runs the whole test suite of the built x86_64 tree several times in a row, each run in a fresh
# Wine prefix, and prints how many runs failed and which tests failed how often. It does not build.
#
#   soak.sh [-n RUNS] [-c CPUS] [-j JOBS] [-- CTEST-ARGS...]
#     -n RUNS   number of runs (default 10)
#     -c CPUS   restrict everything (ctest, Wine, the tests) to these cores, e.g. 0,1; the default
#               parallelism then follows the restricted core count, as on a CI machine that small
#     -j JOBS   ctest parallelism (default: cores available, as scripts/test.sh uses)
#
# Logs of every run stay in $TANDREL_BUILD/soak/ (default build/soak/). Exits non-zero when any
# run failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

runs=10 cpus="" jobs=""
while getopts "n:c:j:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift

# Everything below (the Wine server included) inherits the affinity.
if [ -n "$cpus" ] && [ -z "${TANDREL_SOAK_PINNED:-}" ]; then
  args=(-n "$runs")
  [ -n "$jobs" ] && args+=(-j "$jobs")
  TANDREL_SOAK_PINNED=$cpus exec taskset -c "$cpus" "$0" "${args[@]}" -- "$@"
fi

. "$here/env.sh"
jobs=${jobs:-$(nproc)}
build_root=${TANDREL_BUILD:-$TANDREL_ROOT/build}
[ -f "$build_root/win64/CTestTestfile.cmake" ] || {
  echo "soak: no tested build in $build_root/win64; run scripts/build.sh first" >&2
  exit 2
}
logs=$build_root/soak
mkdir -p "$logs"
export WINEPREFIX=$build_root/wineprefix
trap '"$here/wine-prefix.sh" stop "$WINEPREFIX"' EXIT

echo "soak: $runs runs, ctest -j$jobs, cores ${TANDREL_SOAK_PINNED:-all} ($(nproc) available)"
failed_runs=0
: >"$logs/failures"
for ((i = 1; i <= runs; i++)); do
  "$here/wine-prefix.sh" fresh "$WINEPREFIX"
  log=$logs/run-$i.log
  start=$(date +%s)
  rc=0
  (cd "$build_root/win64" && ctest --output-on-failure -j"$jobs" "$@" </dev/null) >"$log" 2>&1 ||
    rc=$?
  "$here/wine-prefix.sh" stop "$WINEPREFIX"
  # ctest lists each failed test as "  <number> - <name> (<why>)" after "The following tests FAILED:".
  failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]\+ - //p')
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (ctest exit $rc)")
  echo "soak: run $i/$runs: $summary ($(($(date +%s) - start)) s)"
  if [ "$rc" != 0 ] || [ -n "$failed" ]; then
    failed_runs=$((failed_runs + 1))
    # The next run wipes the end-to-end cases' folders: keep their logs (the product's, the
    # installer's and the uninstaller's) beside this run's.
    mkdir -p "$logs/run-$i-e2e-logs"
    (cd "$build_root/win64/tests/e2e" &&
      find . -path './*_tmp/*' -name '*.log' -exec cp --parents {} "$logs/run-$i-e2e-logs" \; \
        2>/dev/null) || true
    if [ -n "$failed" ]; then
      printf '%s\n' "$failed" | sed 's/^/soak:   /'
      printf '%s\n' "$failed" | sed 's/ (.*//' >>"$logs/failures"
    fi
  fi
done

echo "soak: $failed_runs of $runs runs failed (ctest -j$jobs, cores ${TANDREL_SOAK_PINNED:-all})"
if [ -s "$logs/failures" ]; then
  echo "soak: failed tests (times failed):"
  sort "$logs/failures" | uniq -c | sort -rn | sed 's/^/soak:   /'
fi
[ "$failed_runs" = 0 ]
