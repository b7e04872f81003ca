# Sourced by the screenshot scripts: a private copy of the test Wine prefix ($WINEPREFIX) under
# $out, switched to the X11 driver by C:\x11.reg, and removed again on exit. Sets work (the copy
# is $work/pfx). The caller's part inside its Xvfb sources $work/x11-start.sh first: it imports
# the switch, sets W (wine64) and S (wineserver) and defines read_rgb. Fails when Xvfb or
# ImageMagick is missing.
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing" >&2; exit 1; }
command -v import >/dev/null || { echo "ImageMagick (import) is missing" >&2; exit 1; }
src_prefix=${WINEPREFIX:?the test Wine prefix}
mkdir -p "$out"
work=$(mktemp -d "$out/prefix.XXXXXX")
cleanup() {
  WINEPREFIX=$work/pfx /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Tests running beside this one make and delete scratch files in the shared prefix while it is
# copied: a file that vanishes mid-copy is none of what the screenshots need, so cp's complaint
# about it is let pass, but only when the prefix's own registry and system folder came along.
cp -a "$src_prefix" "$work/pfx" 2>"$work/cp.err" ||
  { [ -s "$work/pfx/system.reg" ] && [ -s "$work/pfx/user.reg" ] &&
    [ -d "$work/pfx/drive_c/windows/system32" ] &&
    ! grep -qv "No such file or directory" "$work/cp.err"; } ||
  { cat "$work/cp.err" >&2; echo "copying the test prefix failed" >&2; exit 1; }
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="x11"\r\n' \
  >"$work/pfx/drive_c/x11.reg"
cat >"$work/x11-start.sh" <<'START'
W=/usr/lib/wine/wine64
S=/usr/lib/wine/wineserver
$S -k 2>/dev/null || true
$W regedit /S 'C:\x11.reg' </dev/null >/dev/null 2>&1
$S -w
$W cmd /c exit </dev/null >/dev/null 2>&1 || true
# read_rgb FILE X Y: sets r, g and b (0-255) to the colour of that pixel of the picture.
read_rgb() {
  local rgb
  rgb=$(convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:)
  IFS=, read -r r g b <<<"$rgb"
}
START
