#!/usr/bin/env bash
# Screenshots of the installer's check window and the main window's three pages under Xvfb.
#   screenshots.sh BIN_DIR OUT_DIR
# Runs in a private copy of the test Wine prefix switched to the X11 driver (x11-prefix.sh),
# inside its own xvfb-run; fails when Xvfb or ImageMagick is missing or a window does not show.
# The PNGs stay in OUT_DIR; each is checked for the blue of the window's pictures.
set -euo pipefail
bin=$1
out=$2
. "$(dirname "$0")/../../../scripts/x11-prefix.sh"

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
bin=$1 out=$2 work=$3
. "$work/x11-start.sh"
fail=0
shoot() {
  local page=$1 size=$2 ready=$work/ready.$1
  rm -f "$ready"
  $W "$bin/setup_window_demo.exe" "$page" "Z:$ready" </dev/null >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do [ -f "$ready" ] && break; sleep 0.1; done
  if [ ! -f "$ready" ]; then
    echo "the $page window did not show" >&2
    kill $pid 2>/dev/null || true
    fail=1
    return
  fi
  import -window root "$work/full.png"
  convert "$work/full.png" -crop "$size+40+40" +repage "$out/setup_$page.png"
  kill $pid 2>/dev/null || true
  $S -k 2>/dev/null || true
  # The windows are drawn from the pack's pictures: some pixel carries its blue.
  local blue
  blue=$(convert "$out/setup_$page.png" -fx '(r<0.45 && g>0.45 && g<0.75 && b>0.8) ? 1 : 0' \
         -format '%[fx:mean>0.002]' info:)
  [ "$blue" = 1 ] || { echo "setup_$page.png shows none of the pictures' blue" >&2; fail=1; }
}
shoot check 360x200
shoot licence 570x410
shoot installing 570x410
shoot finish 570x410
exit $fail
INNER
chmod +x "$work/inner.sh"
WINEPREFIX=$work/pfx WINEARCH=win64 WINEDEBUG=-all \
  xvfb-run -a -s "-screen 0 800x600x24" "$work/inner.sh" "$bin" "$out" "$work" </dev/null
ls "$out"/setup_check.png "$out"/setup_licence.png "$out"/setup_installing.png \
  "$out"/setup_finish.png
