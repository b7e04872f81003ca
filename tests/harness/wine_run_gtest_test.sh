#!/usr/bin/env bash
# The test programs' Wine runner (scripts/wine-run-gtest) with a stand-in for Wine: which failures
# it takes for Wine's and handles (a start-up death, a SIGKILL after the program ended), that
# every other result, a SIGKILL before gtest's verdict or after a failing one included, stays,
# that a crash Wine reports and a test run ending 0 without gtest's passed summary fail, and that
# a test run's output shows while the program runs.
#   wine_run_gtest_test.sh PATH-TO-wine-run-gtest
set -u
runner=${1:?the runner script}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pass_summary='[==========] 2 tests from 1 test suite ran. (5 ms total)
[  PASSED  ] 2 tests.'
fail_summary='[==========] 2 tests from 1 test suite ran. (5 ms total)
[  PASSED  ] 1 test.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] Suite.Second'

# The stand-in plays attempt N's part from $work/plan: one line per attempt,
# "<output text>|<ending>", the text's lines that begin with "2>" going to standard error, the
# ending an exit code, "kill" (SIGKILL to itself), "hang" (running on until it is killed) or
# "err<exit code>" (a line on standard error only, as Wine writes when a start fails).
cat >"$work/fake-wine" <<'FAKE'
#!/usr/bin/env bash
n=$(($(cat "$FAKE_DIR/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE_DIR/count"
line=$(sed -n "${n}p" "$FAKE_DIR/plan")
text=${line%|*} ending=${line##*|}
if [ -n "$text" ]; then
  printf '%b\n' "$text" | while IFS= read -r l; do
    case $l in 2\>*) printf '%s\n' "${l#2>}" >&2 ;; *) printf '%s\n' "$l" ;; esac
  done
fi
[ "$ending" = kill ] && kill -KILL $$
[ "$ending" = hang ] && exec sleep 600
case "$ending" in err*) echo "wine: could not start" >&2; exit "${ending#err}" ;; esac
exit "$ending"
FAKE
chmod +x "$work/fake-wine"

failures=0
# check NAME LISTING(0/1) EXPECTED-EXIT EXPECTED-ATTEMPTS PLAN-LINE...
check() {
  local name=$1 listing=$2 want_rc=$3 want_attempts=$4
  shift 4
  rm -f "$work/count"
  printf '%s\n' "$@" >"$work/plan"
  local args=(prog.exe --gtest_filter=Suite.*)
  [ "$listing" = 1 ] && args=(prog.exe --gtest_list_tests)
  FAKE_DIR=$work TANDREL_WINE_RUN=$work/fake-wine "$runner" "${args[@]}" >"$work/out" 2>"$work/err"
  local rc=$? attempts
  attempts=$(cat "$work/count")
  if [ "$rc" != "$want_rc" ] || [ "$attempts" != "$want_attempts" ]; then
    echo "FAILED $name: exit $rc after $attempts attempt(s), expected $want_rc after $want_attempts"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

pass=${pass_summary//$'\n'/\\n}
fail=${fail_summary//$'\n'/\\n}
run='[ RUN      ] Suite.First'
# Wine's report of a crash: the loader's line on standard error, then the debugger's on the
# program's standard output (shortened).
crash='2>wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001596 (thread 0024), starting debugger...\nUnhandled exception: page fault on read access to 0x0000000000000000 in 64-bit code (0x0000000140001596).\nBacktrace:\n=>0 0x0000000140001596 in prog (+0x1596) (0x000000000021fd40)'
loader_only='2>wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001596 (thread 0024), starting debugger...'
debugger_only='Unhandled exception: page fault on read access to 0x0000000000000000 in 64-bit code (0x0000000140001596).'
check "a passing run ends with 0"                       0 0   1 "$pass|0"
check "a failing run keeps its code and is not retried" 0 1   1 "$fail|1"
check "no output at all is started once more"           0 0   2 "|1" "$pass|0"
check "only once more"                                  0 1   2 "|1" "|1"
check "Wine's words on stderr alone: started once more"  0 0   2 "|err1" "$pass|0"
check "killed after a passing summary keeps the pass"   0 0   1 "$pass|kill"
check "killed after a failing summary stays failed"     0 137 1 "$fail|kill"
check "killed before the summary stays failed"          0 137 1 "$run|kill"
check "killed listing is listed once more"              1 0   2 "Suite.\\\\n  First|kill" "Suite.\\\\n  First|0"
check "a test run killed is never run again"            0 137 1 "$run|kill" "$pass|0"
check "a crash that ended with 0 fails"                 0 1   1 "$run\\n$crash|0"
check "a crash keeps its own failure code"              0 5   1 "$run\\n$crash|5"
check "Wine's loader line alone fails the run"          0 1   1 "$run\\n$loader_only|0"
check "the debugger's report alone fails the run"       0 1   1 "$run\\n$debugger_only|0"
check "a crash after a passing summary fails"           0 1   1 "$pass\\n$crash|0"
check "killed after a passing summary and a crash fails" 0 137 1 "$pass\\n$crash|kill"
check "a crashed listing fails"                         1 1   1 "Suite.\\n$crash|0"
check "a test run ending 0 without the summary fails"   0 1   1 "$run|0"
check "a failing summary ending 0 fails"                0 1   1 "$fail|0"
check "a listing ending 0 needs no summary"             1 0   1 "Suite.\\n  First|0"

# The output that counts is the attempt that counts, whole and once.
# check_output NAME LISTING(0/1) EXPECTED-STDOUT PLAN-LINE...
check_output() {
  local name=$1 listing=$2 want=$3
  shift 3
  rm -f "$work/count"
  printf '%s\n' "$@" >"$work/plan"
  local args=(prog.exe --gtest_filter=Suite.*)
  [ "$listing" = 1 ] && args=(prog.exe --gtest_list_tests)
  FAKE_DIR=$work TANDREL_WINE_RUN=$work/fake-wine "$runner" "${args[@]}" >"$work/out" 2>/dev/null
  if [ "$(cat "$work/out")" != "$want" ]; then
    echo "FAILED $name:"
    sed 's/^/  /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}
check_output "a listing taken again prints only the second listing" 1 $'Suite.\n  First' \
  "Suite.|kill" "Suite.\\n  First|0"
check_output "a test run started once more prints only the second run" 0 "$pass_summary" \
  "|err1" "$pass|0"

# A test run's output, both streams, shows while the program still runs, and stays when the
# runner is killed at a time-out with everything it started, as ctest does.
rm -f "$work/count"
printf '%s\n' "$run\\n2>half way|hang" >"$work/plan"
FAKE_DIR=$work TANDREL_WINE_RUN=$work/fake-wine setsid "$runner" prog.exe --gtest_filter=Suite.* \
  >"$work/out" 2>"$work/err" &
group=$!
shown=0
for ((i = 0; i < 300; i++)); do
  grep -qxF "$run" "$work/out" && grep -qx 'half way' "$work/err" && { shown=1; break; }
  sleep 0.1
done
kill -KILL -- -"$group" 2>/dev/null
wait "$group" 2>/dev/null
if [ "$shown" = 1 ] && grep -qxF "$run" "$work/out"; then
  echo "ok a running test's output shows before it ends and after the runner is killed"
else
  echo "FAILED a running test's output shows before it ends and after the runner is killed:"
  sed 's/^/  stdout: /' "$work/out"
  sed 's/^/  stderr: /' "$work/err"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "all cases passed" || echo "$failures case(s) failed"
[ "$failures" = 0 ]
