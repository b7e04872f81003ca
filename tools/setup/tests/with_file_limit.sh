#!/bin/sh
# Runs a command whose files cannot grow past a limit, as on a disk that fills up part way
# through a write: with_file_limit.sh BLOCKS COMMAND... (BLOCKS as the shell's ulimit -f counts
# them). Writes past the limit fail instead of ending the process, and the prefix's Wine server
# is started first so that it keeps no such limit.
set -e
blocks=$1
shift
root=$(cd "$(dirname "$0")/../../.." && pwd)
WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix} /usr/lib/wine/wineserver -p30 \
  </dev/null >/dev/null 2>&1 || true
trap '' XFSZ
ulimit -f "$blocks"
exec "$@"
