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

# Data folders for the first stage's tests (C:\uninstall_links\data_self\ and data_above\ stand
# for %APPDATA%): its copies' folder "setup\uninstall" is a link, or "Tandrel" above it is.
for f in "$base/victim_copies/old/keep.txt" "$base/victim_data/setup/uninstall/old/keep.txt"; do
  mkdir -p "$(dirname "$f")"
  echo keep > "$f"
done
mkdir -p "$base/data_self/ZAVire/Tandrel/setup" "$base/data_above/ZAVire"
ln -s "$base/victim_copies" "$base/data_self/ZAVire/Tandrel/setup/uninstall"
ln -s "$base/victim_data" "$base/data_above/ZAVire/Tandrel"
