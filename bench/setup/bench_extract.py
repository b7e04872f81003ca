#!/usr/bin/env python3
"""Extraction of the installer's real payload: our extractor (bench_setup_extract.exe under
wine64, timed inside the program) against `7zz x -mmt=1` of the same archive (timed around the
process), best of ROUNDS each, in one run. Prints both times and the ratio 7zz/ours (1.0: as fast
as single-thread 7zz; the goal is at least 0.8).

    bench_extract.py BUILD_DIR [ROUNDS]      e.g. bench_extract.py build/win64 5
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "setup", "payload"))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))
from pe_image import payload_of  # noqa: E402
from winekit.paths import windows_path  # noqa: E402


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    installer = os.path.join(build, "bin", "jzsetup.exe")
    work = tempfile.mkdtemp(prefix="bench_setup_")
    try:
        archive = os.path.join(work, "bin.7z")
        with open(archive, "wb") as f:
            f.write(payload_of(installer))
        best_7zz = None
        for _ in range(rounds):
            out = os.path.join(work, "7zz")
            shutil.rmtree(out, ignore_errors=True)
            t0 = time.perf_counter()
            subprocess.run(["7zz", "x", "-mmt=1", "-y", "-o" + out, archive], check=True,
                           stdout=subprocess.DEVNULL)
            t = (time.perf_counter() - t0) * 1000
            best_7zz = t if best_7zz is None else min(best_7zz, t)
        ours = os.path.join(work, "ours")
        os.makedirs(ours)
        run = subprocess.run(
            [os.path.join(ROOT, "scripts", "wine-run"),
             os.path.join(build, "bin", "bench_setup_extract.exe"), windows_path(installer),
             windows_path(ours), str(rounds)],
            check=True, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        lines = run.stdout.decode().split()
        best_ours = float(lines[lines.index("best") + 1])
        decode = float(lines[lines.index("decode") + 1])
        size = os.path.getsize(archive)
        print("payload %d bytes packed" % size)
        print("7zz x -mmt=1   best of %d: %8.1f ms" % (rounds, best_7zz))
        print("our extractor  best of %d: %8.1f ms" % (rounds, best_ours))
        print("  of which decoding (no writes): %8.1f ms" % decode)
        print("ratio (7zz / ours): %.2f  (goal >= 0.80)" % (best_7zz / best_ours))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
