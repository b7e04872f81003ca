#!/usr/bin/env bash
# Sets up the machine, builds, and runs the product under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
[ "${SKIP_SETUP:-0}" = 1 ] || "$here/setup.sh"
TARGETS=x86_64 "$here/build.sh"
build_root=${TANDREL_BUILD:-$TANDREL_ROOT/build}
export WINEPREFIX=$build_root/wineprefix-run
[ -d "$WINEPREFIX" ] || "$here/wine-prefix.sh" fresh "$WINEPREFIX"
exec "$here/wine-run" "$build_root/win64/bin/smoke.exe" "$@"
