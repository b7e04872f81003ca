#!/usr/bin/env bash
# The test programs' Wine runner (scripts/wine-run-gtest) with a stand-in for Wine: which failures
# it takes for Wine's and handles (a start-up death, a SIGKILL after the program ended), and that
# every other result, a SIGKILL before gtest's verdict or after a failing one included, stays.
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
# "<stdout text>|<ending>", the ending an exit code, "kill" (SIGKILL to itself) or "err<exit code>"
# (a line on standard error only, as Wine writes when a start fails).
cat >"$work/fake-wine" <<'FAKE'
#!/usr/bin/env bash
n=$(($(cat "$FAKE_DIR/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE_DIR/count"
line=$(sed -n "${n}p" "$FAKE_DIR/plan")
text=${line%|*} ending=${line##*|}
[ -n "$text" ] && printf '%b\n' "$text"
[ "$ending" = kill ] && kill -KILL $$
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
check "a passing run ends with 0"                       0 0   1 "$pass|0"
check "a failing run keeps its code and is not retried" 0 1   1 "$fail|1"
check "no output at all is started once more"           0 0   2 "|1" "$pass|0"
check "only once more"                                  0 1   2 "|1" "|1"
check "Wine's words on stderr alone: started once more"  0 0   2 "|err1" "$pass|0"
check "killed after a passing summary keeps the pass"   0 0   1 "$pass|kill"
check "killed after a failing summary stays failed"     0 137 1 "$fail|kill"
check "killed before the summary stays failed"          0 137 1 "[ RUN      ] Suite.First|kill"
check "killed listing is listed once more"              1 0   2 "Suite.\\\\n  First|kill" "Suite.\\\\n  First|0"
check "a test run killed is never run again"            0 137 1 "[ RUN      ] Suite.First|kill" "$pass|0"

# The output that counts is the attempt that counts, whole and once.
rm -f "$work/count"
printf '%s\n' "Suite.|kill" "Suite.\\n  First|0" >"$work/plan"
FAKE_DIR=$work TANDREL_WINE_RUN=$work/fake-wine "$runner" prog.exe --gtest_list_tests \
  >"$work/out" 2>/dev/null
if [ "$(cat "$work/out")" != $'Suite.\n  First' ]; then
  echo "FAILED a listing taken again prints only the second listing:"
  sed 's/^/  /' "$work/out"
  failures=$((failures + 1))
else
  echo "ok a listing taken again prints only the second listing"
fi

[ "$failures" = 0 ] && echo "all cases passed" || echo "$failures case(s) failed"
[ "$failures" = 0 ]
