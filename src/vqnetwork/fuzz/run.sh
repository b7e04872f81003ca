#!/usr/bin/env bash
# Builds the frame-reassembly fuzzer natively (clang, libFuzzer with address and undefined-
# behaviour checks) and runs it for a bounded time. Fails on any crash, sanitizer report or
# mismatch. FUZZ_SECONDS sets the time (default 60); FUZZ_OUT the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${FUZZ_OUT:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-60}
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (Debian package clang)" >&2; exit 1; }
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root/src/vqnetwork" \
  "$here/packet_sync_fuzz.cpp" "$root/src/vqnetwork/packet_sync.cpp" \
  -o "$out/packet_sync_fuzz"
echo "fuzz: packet_sync for ${seconds}s"
cd "$out"
./packet_sync_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -print_final_stats=1 corpus 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
