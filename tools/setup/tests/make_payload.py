#!/usr/bin/env python3
"""Makes the setup tests' 7z payloads with 7zz from small generated files.

payload.7z: items at the root and under the "InstallDir", "AppData" and "TEMP" first folders, a
nested folder, an empty file, a CJK file name and a binary ".dll" (packed with the x86 filter).
escape.7z / absolute.7z: an entry whose stored name climbs out with "..", or is absolute.
"""
import os
import random
import shutil
import subprocess
import sys

out = sys.argv[1]
stage = os.path.join(out, "stage")
shutil.rmtree(stage, ignore_errors=True)
rng = random.Random(8103)


def put(rel, data):
    path = os.path.join(stage, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


put("VersionInfos.txt", "\ufeff1.0\r\n岚铃助手\r\n".encode("utf-8"))
put("InstallDir/vqnetwork.dll", b"MZ" + bytes(rng.getrandbits(8) for _ in range(150000)))
put("InstallDir/nested/deeper/data.bin", bytes(range(256)) * 300)
put("InstallDir/岚铃助手说明.txt", "说明 text\r\n".encode("utf-8") * 50)
put("InstallDir/empty.txt", b"")
put("AppData/cache.ini", b"[cache]\r\nsize=1\r\n")
put("TEMP/tandrel_setup_tmp.txt", b"temp item\r\n")

def run(args, cwd):
    subprocess.run(["7zz"] + args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)

payload = os.path.join(out, "payload.7z")
if os.path.exists(payload):
    os.remove(payload)
run(["a", "-t7z", payload, "VersionInfos.txt", "InstallDir", "AppData", "TEMP"], stage)

evil = os.path.join(out, "evil")
shutil.rmtree(evil, ignore_errors=True)
os.makedirs(os.path.join(evil, "inner"))
with open(os.path.join(evil, "escaped.txt"), "wb") as f:
    f.write(b"must not be written\r\n")
with open(os.path.join(evil, "inner", "good.txt"), "wb") as f:
    f.write(b"good\r\n")
for name, member in (("escape.7z", "../escaped.txt"),
                     ("absolute.7z", os.path.join(evil, "escaped.txt"))):
    target = os.path.join(out, name)
    if os.path.exists(target):
        os.remove(target)
    run(["a", "-t7z", "-spf", target, member, "good.txt"], os.path.join(evil, "inner"))
