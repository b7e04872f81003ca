#!/usr/bin/env bash
# Configures and builds both Windows targets: build/win32 (i686, shipped) and build/win64 (x86_64,
# tested). TANDREL_BUILD picks another build root; TARGETS="x86_64" builds one target only.
# Extra arguments go to the build tool (e.g. a target name).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
build_root=${TANDREL_BUILD:-$TANDREL_ROOT/build}
targets=${TARGETS:-"i686 x86_64"}
for arch in $targets; do
  triple=$arch-w64-mingw32
  case $arch in i686) dir=$build_root/win32 ;; x86_64) dir=$build_root/win64 ;; esac
  deps=$(deps_prefix "$triple")
  [ -f "$deps/.complete" ] || "$here/deps.sh" "$triple"
  if [ ! -f "$dir/build.ninja" ] || ! grep -q "TANDREL_DEPS:PATH=$deps\$" "$dir/CMakeCache.txt"; then
    cmake -S "$TANDREL_ROOT" -B "$dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$TANDREL_ROOT/cmake/toolchain-$triple.cmake" \
      -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DTANDREL_DEPS="$deps" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  echo "build: $arch"
  cmake --build "$dir" -j"$JOBS" -- "$@"
done
