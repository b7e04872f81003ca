#!/usr/bin/env bash
# A test program that crashes inside a test, run for ctest through the test programs' Wine runner
# (scripts/wine-run-gtest) under the real Wine in the test prefix: every time, the run fails
# within seconds with the fault in its output, and nothing of it is left running in the prefix.
# The same program's listing and its run without the fault get through the runner as before.
#   crash_fails_its_test.sh PATH-TO-wine-run-gtest PATH-TO-wine-run PATH-TO-PROGRAM [RUNS]
set -u
runner=${1:?the runner script} wine_run=${2:?the Wine runner} program=${3:?the test program}
runs=${4:-6}
name=$(basename "$program")
case=FaultOnRequest.WritesThroughANullPointerWhenAsked
# Far above the seconds a crashing run takes, far below ctest's time-out of a test program.
bound=60
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED $1"
  sed 's/^/  /' "$work/out"
  failures=$((failures + 1))
}

# run ARGS...: the program through the runner; sets rc and took (seconds), output in $work/out
# with the program's Windows line ends made Unix ones.
run() {
  local start=$SECONDS
  timeout -k 10 "$bound" "$runner" "$program" "$@" >"$work/raw" 2>&1 </dev/null
  rc=$? took=$((SECONDS - start))
  tr -d '\r' <"$work/raw" >"$work/out"
}

# What of the program and of Wine's debugger still runs in the prefix, as the prefix's own
# process list (read by the debugger, which marks itself with "=") shows it; "unread" when no
# list could be read.
left_in_prefix() {
  local list
  list=$("$wine_run" winedbg --command "info proc" </dev/null 2>/dev/null)
  grep -q "'services.exe'" <<<"$list" || { echo unread; return; }
  grep -v '^=' <<<"$list" | grep -F -e "'$name'" -e "'winedbg.exe'"
}

# Waits until nothing of the crash runs in the prefix, at most 30 s; says what still ran then.
nothing_left() {
  local deadline=$((SECONDS + 30)) left
  while left=$(left_in_prefix); [ -n "$left" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "$left" >"$work/out"; return 1; }
    sleep 1
  done
}

run --gtest_list_tests
if [ "$rc" = 0 ] && grep -qx 'FaultOnRequest\.' "$work/out" &&
   grep -qx '  WritesThroughANullPointerWhenAsked' "$work/out"; then
  echo "ok the listing gets through"
else
  fail "the listing gets through (exit $rc)"
fi

run --gtest_filter="$case"
if [ "$rc" = 0 ] && grep -q '^\[  PASSED  \] 1 test\.' "$work/out"; then
  echo "ok the run without the fault passes"
else
  fail "the run without the fault passes (exit $rc)"
fi

# The crash, again and again; after one run that fails, the others would only add their wait.
export TANDREL_HARNESS_FAULT=1
before=$failures
for ((i = 1; i <= runs && failures == before; i++)); do
  run --gtest_filter="$case"
  what="crash $i of $runs"
  if [ "$took" -ge "$bound" ]; then
    fail "$what: still running after $took s (exit $rc)"
  elif [ "$rc" = 0 ]; then
    fail "$what: the run passed"
  elif ! grep -q "^\[ RUN      \] $case\$" "$work/out"; then
    fail "$what: the output lacks the test the crash was in"
  elif ! grep -q '^Unhandled exception: page fault on write access to 0x0*0 ' "$work/out"; then
    fail "$what: the output lacks the fault's kind and address"
  elif ! grep -q "^=>0 .* in ${name%.exe} " "$work/out"; then
    fail "$what: the output lacks a backtrace from the faulting place in the program"
  elif ! nothing_left; then
    fail "$what: still running in the prefix after the run"
  else
    echo "ok $what failed in $took s (exit $rc) with its fault, and nothing of it was left"
  fi
done

[ "$failures" = 0 ] && echo "all cases passed" || echo "$failures case(s) failed"
[ "$failures" = 0 ]
