#!/bin/sh
# Prepares the Wine prefix for the setup tests: a folder tree with a Unix symbolic link to a
# "victim" folder (seen by Windows code as a directory reparse point).
set -e
root=$(cd "$(dirname "$0")/../../.." && pwd)
prefix=${WINEPREFIX:-$root/build/wineprefix}
base="$prefix/drive_c/setup_links"
rm -rf "$base"
mkdir -p "$base/victim" "$base/tree/sub"
echo keep > "$base/victim/precious.txt"
echo x > "$base/tree/sub/a.txt"
ln -s "$base/victim" "$base/tree/sub/link_to_victim"
ln -s "$base/victim" "$base/tree/link_top"

# The netsh recorder in place of Wine's netsh stub (the tests start it with "netsh.exe=n").
bin=$1
if [ -n "$bin" ] && [ -f "$bin/setup_netsh_recorder.exe" ]; then
  cp "$bin/setup_netsh_recorder.exe" "$prefix/drive_c/windows/system32/netsh.exe"
fi
rm -f "$prefix/drive_c/netsh_record.txt"

# An earlier install folder with a link planted where a product sub-folder belongs.
mkdir -p "$base/victim2" "$base/install"
echo keep > "$base/victim2/data.bin"
ln -s "$base/victim2" "$base/install/nested"

# A link inside the setup cache folder of C:\setup_links\linkcache (the cache folder is named by
# the MD5 of the folder's normalised spelling).
digest=$(printf '%s' 'c:\setup_links\linkcache' | md5sum | cut -c1-32)
for roaming in "$prefix"/drive_c/users/*/AppData/Roaming; do
  [ -d "$roaming" ] || continue
  cache="$roaming/ZAVire/Tandrel/setup/$digest"
  mkdir -p "$cache"
  rm -rf "$cache/linked"
  ln -s "$base/victim" "$cache/linked"
done
