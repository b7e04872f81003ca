#!/usr/bin/env python3
"""Stages the installer's payload from an explicit list of files and packs it with 7zz.

    stage_payload.py OUT_DIR VERSION_INFOS ARCH 7ZZ STRIP FILE...

Every file lands at the archive root beside a generated text named VERSION_INFOS
(VersionInfos.txt; the build names it once, for the uninstaller's list of payload names too). Every program and
library must be an image for ARCH (i686 or x86_64): a payload never carries the other target's
files; the staged copies lose their debugging sections (STRIP --strip-debug), as shipped files
do. Writes OUT_DIR/bin.7z: LZMA2 with a 16 MiB dictionary, solid, 7zz's x86 filter chosen for
the programs, so the programs and the text make two blocks.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_image import MACHINES, PeImage  # noqa: E402

VERSION_INFOS = "\ufeff1.0\r\n岚铃助手\r\n".encode("utf-8")


def main():
    out, version_infos, arch, sevenzip, strip, files = (sys.argv[1], sys.argv[2], sys.argv[3],
                                                        sys.argv[4], sys.argv[5], sys.argv[6:])
    stage = os.path.join(out, "stage")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)
    names = [version_infos]
    with open(os.path.join(stage, names[0]), "wb") as f:
        f.write(VERSION_INFOS)
    for path in files:
        name = os.path.basename(path)
        if name in names:
            sys.exit("payload: %s is listed twice" % name)
        if not os.path.isfile(path):
            sys.exit("payload: %s is missing" % path)
        if name.lower().endswith((".exe", ".dll")):
            machine = PeImage.read(path).machine
            if machine != MACHINES[arch]:
                sys.exit("payload: %s is built for machine 0x%04x, not %s" % (path, machine, arch))
        staged = os.path.join(stage, name)
        shutil.copy2(path, staged)
        if name.lower().endswith((".exe", ".dll")):
            subprocess.run([strip, "--strip-debug", staged], check=True)
        names.append(name)
    archive = os.path.join(out, "bin.7z")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run([sevenzip, "a", "-t7z", "-m0=LZMA2:d24", "-ms=on", "-mmt=2",
                    archive] + names, cwd=stage, check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
