#!/usr/bin/env bash
# Screenshots of the five windows of the skin package under Xvfb, with pixel checks.
#   screenshots.sh BIN_DIR OUT_DIR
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
# layout, then points (x,y in the window's client area) with the colour expected there:
# gold/yellow skins, the white edit frames, the indigo stage.
check() {
  local png=$1 x=$2 y=$3 want=$4
  read_rgb "$png" "$x" "$y"
  case $want in
    gold)  [ "$r" -gt 200 ] && [ "$g" -gt 140 ] && [ "$b" -lt 90 ] ;;
    white) [ "$r" -gt 230 ] && [ "$g" -gt 230 ] && [ "$b" -gt 230 ] ;;
    dark)  [ "$r" -lt 90 ] && [ "$g" -lt 90 ] && [ "$b" -lt 140 ] ;;
  esac || { echo "$png at $x,$y: $rgb is not $want" >&2; fail=1; }
}
shoot() {
  local layout=$1; shift
  $W "$bin/soui_testwin.exe" "LAYOUT:$layout" </dev/null >/dev/null 2>&1 &
  local pid=$!
  local info
  info=$($W "$bin/uidriver.exe" wait-window "layout=$layout" timeout=30000 </dev/null 2>/dev/null | tr -d '\r')
  case $info in *'"ok":true'*) ;; *) echo "$layout did not open: $info" >&2; fail=1; return ;; esac
  sleep 1.5
  local rect
  rect=$(printf '%s' "$info" | python3 -c 'import json,sys; print(" ".join(map(str, json.load(sys.stdin)["window"]["rect"])))')
  read -r l t r b <<<"$rect"
  import -window root "$out/full_$layout.png"
  convert "$out/full_$layout.png" -crop "$((r-l))x$((b-t))+$l+$t" +repage "$out/$layout.png"
  rm -f "$out/full_$layout.png"
  local png=$out/$layout.png
  while [ $# -gt 0 ]; do check "$png" "$1" "$2" "$3"; shift 3; done
  $W "$bin/uidriver.exe" close "layout=$layout" </dev/null >/dev/null 2>&1 || true
  wait $pid || true
}
shoot XML_LoginWnd 60 270 gold 180 130 white 5 150 dark
shoot XML_MAINWND 160 122 gold 15 200 dark
shoot XML_ReloginWin 240 158 gold 15 120 dark
shoot XML_CloseWin 170 162 gold 15 120 dark
shoot XML_UpdateProgramWnd 190 200 gold 15 150 dark
$S -k 2>/dev/null || true
exit $fail
INNER
chmod +x "$work/inner.sh"
WINEPREFIX=$work/pfx WINEARCH=win64 WINEDEBUG=-all \
  xvfb-run -a -s "-screen 0 1024x768x24" "$work/inner.sh" "$bin" "$out" "$work" </dev/null
ls "$out"/*.png
