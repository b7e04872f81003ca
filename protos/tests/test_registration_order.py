"""The six schema files register at load time in the order the service's own builds use.

Registration runs from static constructors of one priority. mingw's start-up code walks the
constructor table from its end, so the input sections of that priority, as the linker map lists
them, run last to first.
"""
import os
import re

ORDER = ["common.ext", "mars.ext", "room.ext", "rpcMessage.ext", "user.ext", "user_status.ext"]


def _constructor_sections(map_text, section):
    """Schema files contributing to one constructor section, in table order."""
    files = []
    for line in map_text.splitlines():
        m = re.match(r"\s*%s\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+)" % re.escape(section), line)
        if m:
            name = re.search(r"([A-Za-z_]+\.ext)\.pb\.cc\.obj\)?$", m.group(1))
            if name:
                files.append(name.group(1))
    return files


def test_schema_files_register_common_first_and_user_status_last():
    with open(os.environ["WIRESCHEMA_MAP"], encoding="utf-8", errors="replace") as f:
        text = f.read()
    # Priority 102 (section .ctors.65433) holds the descriptor registration of each file,
    # priority 101 (.ctors.65434) the default instances that registration relies on.
    for section in (".ctors.65433", ".ctors.65434"):
        table = _constructor_sections(text, section)
        assert sorted(table) == sorted(ORDER), (section, table)
        assert list(reversed(table)) == ORDER, (section, table)
