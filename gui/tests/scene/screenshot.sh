#!/usr/bin/env bash
# Screenshot of a framework window under Xvfb, with pixel checks.
#   screenshot.sh BIN_DIR OUT_DIR
# Runs in a private copy of the test Wine prefix switched to the X11 driver, inside its own
# xvfb-run; fails when Xvfb or ImageMagick is missing. The PNG stays in OUT_DIR.
set -euo pipefail
bin=$1
out=$2
. "$(dirname "$0")/../../../scripts/x11-prefix.sh"

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
bin=$1 out=$2 work=$3
. "$work/x11-start.sh"
ready=$work/ready
rm -f "$ready"
$W "$bin/qegui_demo_window.exe" "Z:$ready" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do [ -f "$ready" ] && break; sleep 0.1; done
[ -f "$ready" ] || { echo "the window did not show" >&2; kill $pid 2>/dev/null; exit 1; }
sleep 1
import -window root "$out/full.png"
convert "$out/full.png" -crop 240x160+100+100 +repage "$out/qegui_window.png"
rm -f "$out/full.png"
kill $pid 2>/dev/null || true
fail=0
check() {
  local x=$1 y=$2 want=$3 rgb r g b
  read_rgb "$out/qegui_window.png" "$x" "$y"
  case $want in
    red)  [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ] ;;
    blue) [ "$r" -lt 60 ] && [ "$g" -lt 60 ] && [ "$b" -gt 200 ] ;;
    pink) [ "$r" -gt 200 ] && [ "$g" -gt 90 ] && [ "$g" -lt 200 ] && [ "$b" -gt 90 ] && [ "$b" -lt 200 ] ;;
  esac || { echo "at $x,$y: $rgb is not $want" >&2; fail=1; }
}
check 20 20 red
check 200 140 blue
check 60 80 pink
$S -k 2>/dev/null || true
exit $fail
INNER
chmod +x "$work/inner.sh"
WINEPREFIX=$work/pfx WINEARCH=win64 WINEDEBUG=-all \
  xvfb-run -a -s "-screen 0 800x600x24" "$work/inner.sh" "$bin" "$out" "$work" </dev/null
ls "$out"/qegui_window.png
