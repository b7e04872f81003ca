#!/bin/sh
# Prepares the Wine prefix for the uninstaller's tests: a product folder (created by the
# installer, as its manifest says) holding Unix symbolic
# links to a folder outside it (seen by Windows code as directory reparse points). Wine 8 shows a
# link to a file as a plain file and deletes its target, so no such link is made here.
set -e
root=$(cd "$(dirname "$0")/../../.." && pwd)
prefix=${WINEPREFIX:-$root/build/wineprefix}
base="$prefix/drive_c/uninstall_links"
rm -rf "$base"
mkdir -p "$base/victim" "$base/install/sub"
echo keep > "$base/victim/precious.txt"
echo product > "$base/install/Tandrel.exe"
printf '?Tandrel install record 1\r\n?folder=created\r\nTandrel.exe\r\n' > "$base/install/install.lst"
echo x > "$base/install/sub/a.txt"
ln -s "$base/victim" "$base/install/link_top"
ln -s "$base/victim" "$base/install/sub/link_nested"

# Data folders for the first stage's tests (C:\uninstall_links\data_self\, data_above\ and
# data_link\ stand for %APPDATA%): its copies' folder "setup\uninstall" is a link, "Tandrel"
# above it is, or the data folder itself is.
for f in "$base/victim_copies/old/keep.txt" "$base/victim_data/setup/uninstall/old/keep.txt" \
         "$base/victim_roaming/ZAVire/Tandrel/setup/uninstall/old/keep.txt"; do
  mkdir -p "$(dirname "$f")"
  echo keep > "$f"
done
mkdir -p "$base/data_self/ZAVire/Tandrel/setup" "$base/data_above/ZAVire"
ln -s "$base/victim_copies" "$base/data_self/ZAVire/Tandrel/setup/uninstall"
ln -s "$base/victim_data" "$base/data_above/ZAVire/Tandrel"
ln -s "$base/victim_roaming" "$base/data_link"

# Install folders for the record's and the removal's tests, each with a link aimed at an install
# whose files must stay: record_above\Tandrel lies below a link, record_self is one, and
# record_inner is a real install folder whose "plugins" is one. final_above\Tandrel and
# final_self are the same for an emptied install folder.
installed() {
  mkdir -p "$1"
  echo product > "$1/Tandrel.exe"
  echo dll > "$1/vqnetwork.dll"
  echo old > "$1/vqnetwork.dll.old"
  printf '?Tandrel install record 1\r\n?folder=existing\r\nTandrel.exe\r\nvqnetwork.dll\r\n' \
    > "$1/install.lst"
}
installed "$base/victim_record_above/Tandrel"
installed "$base/victim_record_self"
mkdir -p "$base/record_inner" "$base/victim_plugins" "$base/victim_final_above/Tandrel" \
         "$base/victim_final_self"
echo keep > "$base/victim_plugins/voice.dll"
echo keep > "$base/victim_plugins/voice.dll.old"
ln -s "$base/victim_record_above" "$base/record_above"
ln -s "$base/victim_record_self" "$base/record_self"
ln -s "$base/victim_plugins" "$base/record_inner/plugins"
ln -s "$base/victim_final_above" "$base/final_above"
ln -s "$base/victim_final_self" "$base/final_self"
