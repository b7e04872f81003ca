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

# Links planted in the per-user data folder, each aimed at a folder of files that must stay:
#   cache_self:  setup\<digest>\temp, setup\<digest>\updatefiles and update\<digest> are links;
#   cache_above: setup\<digest> itself is a link (to a folder holding temp, updatefiles and
#                ProductInfo.txt).
victims() { for f in "$@"; do mkdir -p "$(dirname "$f")"; echo keep > "$f"; done; }
rm -rf "$base/victim_self" "$base/victim_above"
victims "$base/victim_self/t/keep.txt" "$base/victim_self/f/keep.txt" \
        "$base/victim_self/u/keep.txt" "$base/victim_above/temp/keep.txt" \
        "$base/victim_above/updatefiles/keep.txt" "$base/victim_above/ProductInfo.txt"
self=$(printf '%s' 'c:\setup_links\cache_self' | md5sum | cut -c1-32)
above=$(printf '%s' 'c:\setup_links\cache_above' | md5sum | cut -c1-32)
for roaming in "$prefix"/drive_c/users/*/AppData/Roaming; do
  [ -d "$roaming" ] || continue
  data="$roaming/ZAVire/Tandrel"
  rm -rf "$data/setup/$self" "$data/setup/$above" "$data/update/$self"
  mkdir -p "$data/setup/$self" "$data/update"
  ln -s "$base/victim_self/t" "$data/setup/$self/temp"
  ln -s "$base/victim_self/f" "$data/setup/$self/updatefiles"
  ln -s "$base/victim_self/u" "$data/update/$self"
  ln -s "$base/victim_above" "$data/setup/$above"
done

# Data folders for the log file's tests (C:\setup_links\log_self\ and log_above\ stand for
# %APPDATA%): its own folder "setup" is a link, or "ZAVire" above it is.
victims "$base/victim_log/setupV2.log" "$base/victim_log_above/Tandrel/setup/setupV2.log"
mkdir -p "$base/log_self/ZAVire/Tandrel" "$base/log_above"
ln -s "$base/victim_log" "$base/log_self/ZAVire/Tandrel/setup"
ln -s "$base/victim_log_above" "$base/log_above/ZAVire"

# The held way's own tests: a link where a folder of the way belongs (C:\setup_links\held\link)
# and one at an item's own name (held\real\item.dll), both aimed at a folder that must stay.
rm -rf "$base/held" "$base/victim_held"
victims "$base/victim_held/keep.txt"
mkdir -p "$base/held/real"
ln -s "$base/victim_held" "$base/held/link"
ln -s "$base/victim_held" "$base/held/real/item.dll"

# Shell folders with a link on the way, below the user's profile (link_tests\<case>\), for the
# serial tests that point the user's Desktop, Start Menu, Programs and Favorites there for a
# moment. Each link leads to a folder holding files at the product's link names, which must
# stay as they are:
#   group:     Start Menu\Programs\岚铃助手 is a link;
#   programs:  Start Menu\Programs is a link (the folder above the group);
#   menu:      Start Menu is a link;
#   desktop:   Desktop is a link (as Wine makes it in a new prefix);
#   favorites: Favorites is a link;
#   pinned:    Quick Launch\User Pinned\TaskBar is a link (self), Quick Launch is one (above).
rm -rf "$base/victim_group" "$base/victim_programs" "$base/victim_menu" "$base/victim_desktop" \
       "$base/victim_favorites" "$base/victim_taskbar" "$base/victim_quick" \
       "$base/victim_roaming_self" "$base/victim_appdata_above"
victims "$base/victim_group/岚铃助手.lnk" "$base/victim_group/卸载岚铃助手.lnk" \
        "$base/victim_programs/岚铃助手/岚铃助手.lnk" "$base/victim_programs/岚铃助手/卸载岚铃助手.lnk" \
        "$base/victim_menu/岚铃助手.lnk" "$base/victim_menu/Programs/岚铃助手/岚铃助手.lnk" \
        "$base/victim_menu/Programs/岚铃助手/卸载岚铃助手.lnk" "$base/victim_desktop/岚铃助手.lnk" \
        "$base/victim_favorites/岚铃科技.url"
mkdir -p "$base/victim_taskbar" "$base/victim_quick/User Pinned/TaskBar" \
         "$base/victim_roaming_self" "$base/victim_appdata_above/Roaming"
for profile in "$prefix"/drive_c/users/*; do
  [ -d "$profile/AppData" ] || continue
  t="$profile/link_tests"
  rm -rf "$t"
  mkdir -p "$t/group/Desktop" "$t/group/Start Menu/Programs" "$t/programs/Desktop" \
           "$t/programs/Start Menu" "$t/menu/Desktop" "$t/desktop/Start Menu/Programs" \
           "$t/favorites" "$t/pinned/self/Quick Launch/User Pinned" "$t/pinned/above"
  ln -s "$base/victim_group" "$t/group/Start Menu/Programs/岚铃助手"
  ln -s "$base/victim_programs" "$t/programs/Start Menu/Programs"
  ln -s "$base/victim_menu" "$t/menu/Start Menu"
  ln -s "$base/victim_desktop" "$t/desktop/Desktop"
  ln -s "$base/victim_favorites" "$t/favorites/Favorites"
  ln -s "$base/victim_taskbar" "$t/pinned/self/Quick Launch/User Pinned/TaskBar"
  ln -s "$base/victim_quick" "$t/pinned/above/Quick Launch"
  # The user's AppData (Roaming) for the data folder's cases: appdata_self\Roaming is a link,
  # and appdata_above\AppData above AppData\Roaming is one, each to another profile's folder
  # (its files are put there by the test, named after the install folder's digest).
  mkdir -p "$t/appdata_self" "$t/appdata_above"
  ln -s "$base/victim_roaming_self" "$t/appdata_self/Roaming"
  ln -s "$base/victim_appdata_above" "$t/appdata_above/AppData"
done

# The payload's items (C:\setup_links\payload\), each way with a link aimed at a folder holding
# keep.txt that must stay whole and in place:
#   item\vqnetwork.dll      an item of the install folder item\ is itself a link;
#   mine\                   a folder above the install folder mine\Tandrel\ is a link;
#   self\Tandrel\           the install folder itself is a link;
#   data\ZAVire\            stands for a data folder whose ZAVire, above the setup cache, is a
#                           link;
#   temp\                   a folder above the TEMP folder temp\inner\ is a link;
# and the setup cache folder of C:\setup_links\payload\cache\ is a link in the data folder.
pay="$base/payload"
rm -rf "$pay"
for v in item mine self data temp cache; do victims "$pay/victim_$v/keep.txt"; done
mkdir -p "$pay/item" "$pay/self" "$pay/data"
ln -s "$pay/victim_item" "$pay/item/vqnetwork.dll"
ln -s "$pay/victim_mine" "$pay/mine"
ln -s "$pay/victim_self" "$pay/self/Tandrel"
ln -s "$pay/victim_data" "$pay/data/ZAVire"
ln -s "$pay/victim_temp" "$pay/temp"
cached=$(printf '%s' 'c:\setup_links\payload\cache' | md5sum | cut -c1-32)
for roaming in "$prefix"/drive_c/users/*/AppData/Roaming; do
  [ -d "$roaming" ] || continue
  rm -rf "$roaming/ZAVire/Tandrel/setup/$cached"
  mkdir -p "$roaming/ZAVire/Tandrel/setup"
  ln -s "$pay/victim_cache" "$roaming/ZAVire/Tandrel/setup/$cached"
done
