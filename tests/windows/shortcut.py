"""Reads a Windows shortcut (.lnk, the Shell Link format) as Explorer follows it: prints the target's
path, the working folder, the arguments, the icon's file and the icon's index, one a line (an empty
line for what the shortcut does not hold).

    python3 shortcut.py FILE.lnk
"""

import struct
import sys

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
# LinkFlags
HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def read(data):
    size, clsid, flags = struct.unpack_from("<I16sI", data, 0)
    if size != HEADER_SIZE or clsid != LINK_CLSID:
        raise ValueError("not a shell link")
    (icon_index,) = struct.unpack_from("<i", data, 0x38)
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        (id_list_size,) = struct.unpack_from("<H", data, at)
        at += 2 + id_list_size
    target = ""
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _volume, base_path = struct.unpack_from("<5I", data, at)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header_size >= 0x24:  # the Unicode base path, where there is one
                (unicode_base,) = struct.unpack_from("<I", data, at + 0x1C)
                end = data.index(b"\0\0", at + unicode_base)
                end += (end - (at + unicode_base)) % 2
                target = data[at + unicode_base : end].decode("utf-16-le")
            else:
                target = data[at + base_path : data.index(b"\0", at + base_path)].decode("latin-1")
        at += info_size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, at)
            at += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at : at + count * width]
            # Wine counts the string's closing NUL as one of its characters; Windows does not.
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            at += count * width
    return {
        "target": target,
        "working": strings.get(HAS_WORKING_DIR, ""),
        "arguments": strings.get(HAS_ARGUMENTS, ""),
        "icon": strings.get(HAS_ICON_LOCATION, ""),
        "index": str(icon_index),
    }


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as file:
        link = read(file.read())
    for field in ("target", "working", "arguments", "icon", "index"):
        print(link[field])
