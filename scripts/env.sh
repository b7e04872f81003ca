# Shared settings of the build scripts; sourced, not run.
TANDREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TANDREL_CACHE=${TANDREL_CACHE:-$HOME/.cache/tandrel}
export TANDREL_ROOT TANDREL_CACHE
export CCACHE_DIR=${CCACHE_DIR:-$TANDREL_CACHE/ccache}
export CCACHE_BASEDIR=$TANDREL_ROOT
JOBS=${JOBS:-$(nproc)}

# Version of an installed Debian package (binary), or of a source package's candidate.
pkg_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }
src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# Where the dependency set of a target lives; the key changes when any package version or the
# build script changes.
deps_prefix() {
  local triple=$1
  local key
  key=$( { pkg_version "g++-mingw-w64-${triple%%-*}-posix" 2>/dev/null
           pkg_version g++-mingw-w64-x86-64-posix; pkg_version g++-mingw-w64-i686-posix
           for s in libuv1 protobuf curl pugixml 7zip; do echo "$s=$(src_version $s)"; done
           pkg_version googletest; pkg_version nlohmann-json3-dev
           cat "$TANDREL_ROOT/scripts/deps.sh" "$TANDREL_ROOT/cmake/toolchain-$triple.cmake"
         } | sha256sum | cut -c1-16)
  echo "$TANDREL_CACHE/deps/$triple-$key"
}

wine_key() {
  { pkg_version wine64; pkg_version fonts-wqy-microhei; cat "$TANDREL_ROOT/scripts/wine-prefix.sh"; } |
    sha256sum | cut -c1-16
}

# Installs those of the named Debian packages that are missing; $1 names the caller in the line
# that says what it installs.
ensure_packages() {
  local who=$1; shift
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$who: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
