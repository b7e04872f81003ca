"""The uninstaller's program file of each target: its icon group 101, the frame windows' default
icon, holds seven images."""

import os
import struct

import pytest

from pe_image import PeImage

BUILDS = {"i686": "win32", "x86_64": "win64"}
RT_GROUP_ICON = 14


@pytest.mark.parametrize("arch", sorted(BUILDS))
def test_icon_group_101_holds_seven_images(arch):
    path = os.path.join(os.environ["SETUP_BUILD_ROOT"], BUILDS[arch], "bin", "uninstall.exe")
    if not os.path.isfile(path):
        pytest.fail("%s is missing: build the %s target first (scripts/build.sh)" % (path, arch))
    group = PeImage.read(path).resource(RT_GROUP_ICON, 101)
    reserved, kind, count = struct.unpack_from("<HHH", group)
    assert (reserved, kind, count) == (0, 1, 7)
    sizes = sorted(group[6 + 14 * i] or 256 for i in range(count))
    assert sizes[0] == 16 and sizes[-1] == 256 and len(set(sizes)) == 7
