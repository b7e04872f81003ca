#!/usr/bin/env bash
# Sets up the machine, builds both targets and runs every test of the tested (x86_64) build under
# Wine. Extra arguments go to ctest (e.g. -R Frame). Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
[ "${SKIP_SETUP:-0}" = 1 ] || "$here/setup.sh"
"$here/build.sh"
build_root=${TANDREL_BUILD:-$TANDREL_ROOT/build}
export WINEPREFIX=$build_root/wineprefix
"$here/wine-prefix.sh" fresh "$WINEPREFIX"
trap '"$here/wine-prefix.sh" stop "$WINEPREFIX"' EXIT
cd "$build_root/win64"
ctest --output-on-failure -j"$JOBS" "$@" </dev/null
