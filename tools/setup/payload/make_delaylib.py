#!/usr/bin/env python3
"""Makes a delay-load import library for one system DLL from the compiler's import library:
a program linked with it loads the DLL on its first call (by then the program has limited the
DLL search to System32) instead of before its entry runs.

    make_delaylib.py NM DLLTOOL IMPORT_LIB DLL_NAME OUT_LIB
"""

import os
import subprocess
import sys


def main():
    nm, dlltool, import_lib, dll, out = sys.argv[1:6]
    symbols = subprocess.run([nm, "-P", import_lib], check=True,
                             stdout=subprocess.PIPE).stdout.decode().split("\n")
    names = set()
    decorated = False
    for line in symbols:
        sym = line.split(" ")[0]
        if sym.startswith("__imp__"):  # i686: a leading underscore, stdcall "@N" kept
            names.add(sym[len("__imp__"):])
            decorated = True
        elif sym.startswith("__imp_"):
            names.add(sym[len("__imp_"):])
    if not names:
        sys.exit("no imports found in " + import_lib)
    deffile = out + ".def"
    with open(deffile, "w") as f:
        f.write("LIBRARY %s\nEXPORTS\n" % dll)
        for name in sorted(names):
            f.write("  %s\n" % name)
    args = [dlltool, "--input-def", deffile, "--dllname", dll, "--output-delaylib", out]
    if decorated:
        args.append("--kill-at")
    if os.path.exists(out):
        os.remove(out)
    subprocess.run(args, check=True)


if __name__ == "__main__":
    main()
