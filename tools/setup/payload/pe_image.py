"""Reading Windows program files (PE images) from the Linux side: the machine they are built
for, the DLLs they import, and a resource's bytes. Standard library only."""

import struct

MACHINES = {"i686": 0x014C, "x86_64": 0x8664}


class PeImage:
    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("not a PE image (no MZ header)")
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image (no PE signature)")
        self.machine, nsections, _, _, _, optsize, _ = struct.unpack_from("<HHIIIHH", data,
                                                                          pe + 4)
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        dirs = opt + (112 if magic == 0x20B else 96)
        self.directories = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(nsections):
            off = opt + optsize + 40 * i
            vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, off + 8)
            self.sections.append((vaddr, max(vsize, rawsize), rawptr))

    @classmethod
    def read(cls, path):
        with open(path, "rb") as f:
            return cls(f.read())

    def _offset(self, rva):
        for vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise ValueError("address 0x%x is in no section" % rva)

    def _cstring(self, rva):
        off = self._offset(rva)
        return self.data[off:self.data.index(b"\0", off)].decode("ascii")

    def imports(self):
        """Names of the DLLs the image imports at load time (lower case)."""
        rva, size = self.directories[1]
        names = []
        if not rva:
            return names
        off = self._offset(rva)
        while True:
            desc = struct.unpack_from("<IIIII", self.data, off)
            if not any(desc):
                return names
            names.append(self._cstring(desc[3]).lower())
            off += 20

    def resource(self, rtype, rid):
        """The bytes of resource (type, id), a name (upper case) or an integer each; first
        language."""
        base_rva = self.directories[2][0]
        if not base_rva:
            raise KeyError("no resources")
        base = self._offset(base_rva)

        def entries(dir_off):
            named, ids = struct.unpack_from("<HH", self.data, dir_off + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, dir_off + 16 + 8 * i)
                if key & 0x80000000:
                    soff = base + (key & 0x7FFFFFFF)
                    n = struct.unpack_from("<H", self.data, soff)[0]
                    key = self.data[soff + 2:soff + 2 + 2 * n].decode("utf-16-le").upper()
                yield key, target

        def find(dir_off, key):
            for k, target in entries(dir_off):
                if k == key:
                    return target
            raise KeyError("resource %r not found" % (key,))

        level1 = find(base, rtype)
        level2 = find(base + (level1 & 0x7FFFFFFF), rid)
        lang = next(entries(base + (level2 & 0x7FFFFFFF)))[1]
        data_rva, size = struct.unpack_from("<II", self.data, base + lang)
        off = self._offset(data_rva)
        return self.data[off:off + size]


def payload_of(installer_path):
    """The 7z payload carried by an installer (resource "ZIP" 101)."""
    return PeImage.read(installer_path).resource("ZIP", 101)
