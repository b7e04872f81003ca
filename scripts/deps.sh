#!/usr/bin/env bash
# Cross-builds the third-party libraries for one Windows target from Debian's source packages and
# installs them into a cache prefix keyed on versions (see deps_prefix in env.sh). A finished prefix
# carries a stamp; with the stamp present this script does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
triple=${1:?usage: deps.sh <triple>}
prefix=$(deps_prefix "$triple")
[ -f "$prefix/.complete" ] && { echo "deps: $triple up to date ($prefix)"; exit 0; }

echo "deps: building $triple into $prefix"
work=$TANDREL_CACHE/work/$triple
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
toolchain=$TANDREL_ROOT/cmake/toolchain-$triple.cmake
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_COMPILER_LAUNCHER=ccache
              -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Unpacks a Debian source package once per cache and prints its folder.
fetch_source() {
  local pkg=$1 dir=$TANDREL_CACHE/src/$1-$(src_version "$1")
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"; mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$pkg" >/dev/null 2>&1)
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

build_cmake() {  # name source-dir cmake-args...
  local name=$1 src=$2; shift 2
  echo "deps: $triple $name"
  cmake -S "$src" -B "$work/$name" "${cmake_common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log"; exit 1; }
  cmake --build "$work/$name" -j"$JOBS" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1
}

build_cmake libuv "$(fetch_source libuv1)" -DLIBUV_BUILD_TESTS=OFF -DLIBUV_BUILD_BENCH=OFF
build_cmake protobuf "$(fetch_source protobuf)" -Dprotobuf_BUILD_TESTS=OFF \
  -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_WITH_ZLIB=OFF \
  -Dprotobuf_BUILD_LIBPROTOC=OFF
build_cmake curl "$(fetch_source curl)" -DBUILD_SHARED_LIBS=ON -DCURL_USE_SCHANNEL=ON \
  -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF \
  -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF
build_cmake pugixml "$(fetch_source pugixml)" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
build_cmake googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
# The LZMA SDK's C decoder: only its C/ folder is used, built by a small CMake file of ours.
build_cmake lzmadec "$here/lzmadec" -DLZMA_SDK_C="$(fetch_source 7zip)/C"

# Header-only JSON parser, from Debian's binary package.
mkdir -p "$prefix/include"
cp -r /usr/include/nlohmann "$prefix/include/"

# The compiler's runtime DLLs ship beside every program (one shared C++ runtime for all modules,
# since std::string and std::wstring cross our DLL boundaries).
gccdir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
mkdir -p "$prefix/bin"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll; do
  [ -f "$gccdir/$dll" ] && cp "$gccdir/$dll" "$prefix/bin/"
done
cp "/usr/$triple/lib/libwinpthread-1.dll" "$prefix/bin/"
touch "$prefix/.complete"
echo "deps: $triple done"
