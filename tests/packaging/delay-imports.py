#!/usr/bin/env python3
"""Prints the DLLs a Windows program loads on first use (its delay-loaded imports), one a
line. objdump -p shows only the import table, which names the DLLs loaded at start.

GNU ld does not fill the PE header's delay-import directory for MinGW's delay-load
libraries (dlltool -y), so where that entry is empty the descriptors are found by their
shape: 32 bytes of attributes 1 (addresses relative to the image), the RVAs of the DLL's
name (text ending in ".dll"), of its module handle, of its address and name tables (both
in the import section), and three fields of zero.

    tests/packaging/delay-imports.py ravelon.exe
"""
import re
import struct
import sys

DELAY_IMPORT_DIRECTORY = 13
DLL_NAME = re.compile(rb"[A-Za-z0-9_.-]{1,64}\.dll\Z", re.IGNORECASE)


def main(path):
    with open(path, "rb") as f:
        image = f.read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: not a PE image")
    count, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    directories = optional + (112 if struct.unpack_from("<H", image, optional)[0] == 0x20B else 96)
    sections = []
    for i in range(count):
        name, size, address, raw_size, raw = struct.unpack_from("<8sIIII", image, optional + optional_size + 40 * i)
        sections.append((name.rstrip(b"\0"), address, max(size, raw_size), raw, raw_size))

    def section_of(rva):
        return next((s for s in sections if s[1] <= rva < s[1] + s[2]), None)

    def text_at(rva):
        s = section_of(rva)
        if s is None or rva - s[1] >= s[4]:
            return None
        at = s[3] + rva - s[1]
        return image[at:image.find(b"\0", at, at + 80)]

    def descriptor(at):
        attributes, name, handle, iat, names, bound, unload, stamp = struct.unpack_from("<8I", image, at)
        if attributes != 1 or bound or unload or stamp or not (name and handle and iat and names):
            return None
        tables = section_of(iat), section_of(names)
        if section_of(handle) is None or None in tables or any(t[0] != b".idata" for t in tables):
            return None
        dll = text_at(name)
        return dll.decode("ascii") if dll and DLL_NAME.match(dll) else None

    start, size = struct.unpack_from("<II", image, directories + 8 * DELAY_IMPORT_DIRECTORY)
    found = []
    if start:
        s = section_of(start)
        at = s[3] + start - s[1]
        while (dll := descriptor(at)) is not None:
            found.append(dll)
            at += 32
    else:
        for _, _, _, raw, raw_size in sections:
            for at in range(raw, raw + raw_size - 31, 4):
                if (dll := descriptor(at)) is not None:
                    found.append(dll)
    for dll in sorted(set(found), key=str.lower):
        print(dll)


if __name__ == "__main__":
    main(sys.argv[1])
