#!/usr/bin/env bash
# Prepares a Debian 12 machine for building and testing: host packages, the cross-built
# third-party libraries for both Windows targets, and the Wine prefix template.
# Everything it builds lives in the cache ($TANDREL_CACHE, default ~/.cache/tandrel), outside the
# work tree, keyed on package version and target, so a second run rebuilds nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"

packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  cmake ninja-build ccache make dpkg-dev
  protobuf-compiler libprotobuf-dev python3 python3-protobuf python3-pytest
  openssl wine64 xvfb xauth imagemagick fonts-wine fonts-wqy-microhei 7zip googletest
  nlohmann-json3-dev clang libclang-rt-14-dev
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Source packages need a deb-src entry of our own.
  local srcfile=/etc/apt/sources.list.d/tandrel-src.sources
  local need_update=0
  if [ ! -f "$srcfile" ]; then
    cat >"$srcfile" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    need_update=1
  fi
  if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
    echo "setup: installing ${missing[*]:-(source lists only)}"
    apt-get update -qq
    [ ${#missing[@]} -gt 0 ] && DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  return 0
}

install_packages
"$here/deps.sh" x86_64-w64-mingw32
"$here/deps.sh" i686-w64-mingw32
"$here/wine-prefix.sh" template
