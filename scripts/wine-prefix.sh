#!/usr/bin/env bash
# The 64-bit Wine prefix the tests run in.
#   wine-prefix.sh template      make the template for this Wine version (once per cache key)
#   wine-prefix.sh fresh DIR     replace DIR with a copy of the template and start its server
#   wine-prefix.sh stop DIR      stop DIR's server and wait for it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
template=$TANDREL_CACHE/wine/$(wine_key)/template

make_template() {
  [ -f "$template/.complete" ] && return 0
  # One maker at a time; the lock's descriptor is kept away from Wine's lasting server.
  mkdir -p "$(dirname "$template")"
  exec 9>"$(dirname "$template").lock"
  flock 9
  [ -f "$template/.complete" ] && { exec 9>&-; return 0; }
  echo "wine: making prefix template $template"
  rm -rf "$template"; mkdir -p "$(dirname "$template")"
  export WINEPREFIX=$template
  $WINE wineboot -i </dev/null >/dev/null 2>&1 9>&-
  $WINESERVER -w
  # Fonts the windows ask for by name, mapped onto one that has the CJK glyphs.
  local fonts=$template/drive_c/windows/Fonts
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
  local reg=$template/drive_c/tandrel.reg
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="null"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for f in 'SimSun' '宋体' '微软雅黑' 'Microsoft YaHei' 'Tahoma'; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$f"
    done
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\r\n"winemenubuilder.exe"=""\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
    printf '"WenQuanYi Micro Hei (TrueType)"="wqy-microhei.ttc"\r\n'
    # A crash ends the program at once: Wine's debugger is started without asking, writes the
    # fault and its backtrace to the program's output and ends it. Its crash dialog would keep
    # the program alive until the test's time-out and stay on in the prefix, where the window
    # tests look for message boxes.
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n'
    printf '"Debugger"="winedbg --auto %%ld %%ld"\r\n"Auto"="1"\r\n'
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n'
  } | iconv -f utf-8 -t utf-16 >"$reg"
  $WINE regedit /S 'C:\tandrel.reg' </dev/null >/dev/null 2>&1 9>&-
  $WINESERVER -w
  # The first start after switching the graphics driver still uses the old one; take it here.
  $WINE cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  $WINESERVER -k 2>/dev/null || true; $WINESERVER -w
  rm -f "$reg"
  touch "$template/.complete"
  exec 9>&-
}

# Wine links the user's Desktop, Documents and the like to the Unix home, which every prefix on
# the machine shares: one test's desktop link or document would be another's, in this suite and
# in any other run at the same time. Each prefix gets folders of its own instead.
private_shell_folders() {
  local link
  for link in "$1"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    rm "$link"
    mkdir "$link"
  done
}

fresh() {
  local dir=$1
  make_template
  [ -d "$dir" ] && WINEPREFIX=$dir $WINESERVER -k 2>/dev/null || true
  rm -rf "$dir"; mkdir -p "$(dirname "$dir")"
  cp -a "$template" "$dir"
  private_shell_folders "$dir"
  # Start the server up front with its output away from any pipe a test runner waits on.
  export WINEPREFIX=$dir
  $WINESERVER -p30 </dev/null >/dev/null 2>&1
  $WINE cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
}

case ${1:-} in
  template) make_template ;;
  fresh) fresh "${2:?prefix folder}" ;;
  stop) WINEPREFIX=${2:?prefix folder} $WINESERVER -k 2>/dev/null || true
        WINEPREFIX=$2 $WINESERVER -w 2>/dev/null || true ;;
  *) echo "usage: wine-prefix.sh template|fresh DIR|stop DIR" >&2; exit 2 ;;
esac
