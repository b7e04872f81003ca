"""The shipped setup programs as files: the installer of each target carries exactly the
product's files, every program and library in it built for that target (the i686 installer
cannot run here, so its payload is read from the program file), and both setup programs need
nothing but system DLLs, loading before their entry only those Windows always takes from
System32."""

import os
import subprocess

import pytest

from pe_image import MACHINES, PeImage, payload_of

BUILD_ROOT = os.environ.get("SETUP_BUILD_ROOT", "")
BUILDS = {"i686": "win32", "x86_64": "win64"}
PRODUCT = ["VersionInfos.txt", "Tandrel.exe", "roomhost.dll", "res.dll", "vqnetwork.dll",
           "vqaudio.dll", "vqcommon.dll", "live.dll", "gmesdk.dll", "uninstall.exe",
           "libuv.dll", "libcurl.dll", "libstdc++-6.dll", "libwinpthread-1.dll"]
GCC_RUNTIME = {"i686": "libgcc_s_dw2-1.dll", "x86_64": "libgcc_s_seh-1.dll"}
# What the programs may load before their entry runs: system DLLs that Windows always takes from
# System32 (its known DLLs; msvcrt is the C library mingw-w64 programs are built on; ntdll is
# mapped into every process by the system before any DLL search). GDI+ is delay-loaded, after
# the entry has limited the DLL search to System32.
KNOWN_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
              "shlwapi.dll", "ole32.dll", "oleaut32.dll", "msvcrt.dll", "ntdll.dll"}



def program(arch, name):
    path = os.path.join(BUILD_ROOT, BUILDS[arch], "bin", name)
    if not os.path.isfile(path):
        pytest.fail("%s is missing: build the %s target first (scripts/build.sh)" % (path, arch))
    return path


@pytest.mark.parametrize("arch", sorted(BUILDS))
def test_payload_lists_the_product_and_every_program_is_built_for_its_target(arch, tmp_path):
    archive = tmp_path / "bin.7z"
    archive.write_bytes(payload_of(program(arch, "jzsetup.exe")))
    listing = subprocess.run(["7zz", "l", "-slt", str(archive)], check=True,
                             stdout=subprocess.PIPE).stdout.decode("utf-8")
    names = [line[len("Path = "):] for line in listing.splitlines()
             if line.startswith("Path = ")][1:]  # the first is the archive itself
    assert sorted(names) == sorted(PRODUCT + [GCC_RUNTIME[arch]])
    subprocess.run(["7zz", "x", "-y", "-o" + str(tmp_path / "files"), str(archive)], check=True,
                   stdout=subprocess.DEVNULL)
    for name in names:
        if name.lower().endswith((".exe", ".dll")):
            image = PeImage.read(str(tmp_path / "files" / name))
            assert image.machine == MACHINES[arch], name


@pytest.mark.parametrize("arch", sorted(BUILDS))
@pytest.mark.parametrize("name", ["jzsetup.exe", "uninstall.exe"])
def test_setup_program_runs_as_a_single_file_on_system_dlls_only(arch, name):
    image = PeImage.read(program(arch, name))
    assert image.machine == MACHINES[arch]
    imports = set(image.imports())
    assert "kernel32.dll" in imports
    assert imports <= KNOWN_DLLS, sorted(imports - KNOWN_DLLS)
