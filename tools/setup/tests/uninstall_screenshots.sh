#!/usr/bin/env bash
# Screenshots of the uninstaller's prompt in its three forms and of its finish page under Xvfb, with
# pixel checks.
#   uninstall_screenshots.sh BIN_DIR OUT_DIR
# Runs in a private copy of the test Wine prefix switched to the X11 driver, inside its own
# xvfb-run; fails when Xvfb or ImageMagick is missing. The PNGs stay in OUT_DIR.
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
# check FILE X Y COLOUR: the pixel at (X, Y) of the picture has roughly that colour.
check() {
  local file=$1 x=$2 y=$3 want=$4 rgb r g b
  read_rgb "$file" "$x" "$y"
  case $want in
    blue)   [ "$r" -lt 140 ] && [ "$g" -gt 110 ] && [ "$b" -gt 200 ] ;;
    orange) [ "$r" -gt 200 ] && [ "$g" -gt 110 ] && [ "$g" -lt 200 ] && [ "$b" -lt 100 ] ;;
    white)  [ "$r" -gt 240 ] && [ "$g" -gt 240 ] && [ "$b" -gt 240 ] ;;
    ink)    [ "$r" -lt 200 ] && [ "$g" -lt 200 ] && [ "$b" -lt 200 ] ;;
  esac || { echo "$(basename "$file") at $x,$y: $rgb is not $want" >&2; fail=1; }
}
# shoot FORM NAME: shows the form, photographs the screen and crops the window out.
shoot() {
  local form=$1 name=$2 ready=$work/ready left top right bottom pid
  rm -f "$ready"
  $W "$bin/uninstall_shots.exe" "$form" "Z:$ready" </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do [ -s "$ready" ] && break; sleep 0.1; done
  [ -s "$ready" ] || { echo "the $form window did not show" >&2; kill $pid 2>/dev/null; exit 1; }
  read -r left top right bottom < <(tr -d "\r" <"$ready")
  sleep 1
  import -window root "$out/full.png"
  convert "$out/full.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$out/$name"
  rm -f "$out/full.png"
  kill $pid 2>/dev/null || true
  $S -k 2>/dev/null || true
}
shoot confirm uninstall_prompt_confirm.png
shoot running uninstall_prompt_running.png
shoot refused uninstall_prompt_refused.png
shoot finish uninstall_finish.png
# Window coordinates: the frame window's content starts 5 pixels in.
p=$out/uninstall_prompt_confirm.png
check "$p" 200 193 blue      # the confirm button's face, left of its text
check "$p" 280 193 blue      # the cancel button
check "$p" 74 86 orange      # the warning icon, left of its mark
check "$p" 300 120 white     # the content's background
r=$out/uninstall_prompt_running.png
check "$r" 200 193 blue
check "$r" 74 86 orange
x=$out/uninstall_prompt_refused.png
check "$x" 280 193 blue      # its one button, where the cancel button was
check "$x" 200 193 white     # nothing left of it
check "$x" 74 86 orange
f=$out/uninstall_finish.png
check "$f" 226 320 orange    # the finish button's face
check "$f" 30 380 blue       # the finish picture
exit $fail
INNER
chmod +x "$work/inner.sh"
WINEPREFIX=$work/pfx WINEARCH=win64 WINEDEBUG=-all \
  xvfb-run -a -s "-screen 0 800x600x24" "$work/inner.sh" "$bin" "$out" "$work" </dev/null
ls "$out"/uninstall_prompt_confirm.png "$out"/uninstall_prompt_running.png \
  "$out"/uninstall_prompt_refused.png "$out"/uninstall_finish.png
