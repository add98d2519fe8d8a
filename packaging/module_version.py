"""Reads a module's version resource (a 32-bit Windows PE file): the strings
of its StringFileInfo, such as FileVersion and FileDescription."""

import struct

RT_VERSION = 16


class NotAModule(ValueError):
    pass


def _section_offset(data, sections, rva):
    for virtual_address, virtual_size, raw_offset, raw_size in sections:
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            offset = raw_offset + rva - virtual_address
            if offset < len(data):
                return offset
    raise NotAModule(f"address 0x{rva:x} lies in no section")


def _unpack(fmt, data, offset):
    if offset < 0 or offset + struct.calcsize(fmt) > len(data):
        raise NotAModule("a record runs past the end of the file")
    return struct.unpack_from(fmt, data, offset)


def _version_resource(data):
    if data[:2] != b"MZ":
        raise NotAModule("no MZ header")
    (pe,) = _unpack("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotAModule("no PE signature")
    section_count, optional_size = _unpack("<H", data, pe + 6)[0], _unpack("<H", data, pe + 20)[0]
    optional = pe + 24
    if _unpack("<H", data, optional)[0] != 0x10B:
        raise NotAModule("not a 32-bit PE file")
    resource_rva, _ = _unpack("<II", data, optional + 96 + 2 * 8)
    sections = []
    for index in range(section_count):
        entry = optional + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_offset = _unpack("<IIII", data, entry + 8)
        sections.append((virtual_address, virtual_size, raw_offset, raw_size))
    if not resource_rva:
        raise NotAModule("no resources")
    root = _section_offset(data, sections, resource_rva)

    # Type, name, language: the first entry of RT_VERSION at each level below the type.
    def entries(directory):
        named, numbered = _unpack("<HH", data, directory + 12)
        for index in range(named + numbered):
            yield _unpack("<II", data, directory + 16 + 8 * index)

    def subdirectory(entry_offset):
        if not entry_offset & 0x80000000:
            raise NotAModule("the version resource's directory is malformed")
        return root + (entry_offset & 0x7FFFFFFF)

    for identifier, offset in entries(root):
        if identifier == RT_VERSION:
            names = subdirectory(offset)
            _, language_offset = next(entries(names), (0, 0))
            languages = subdirectory(language_offset)
            _, data_entry = next(entries(languages), (0, 0x80000000))
            if data_entry & 0x80000000:
                raise NotAModule("the version resource's directory is malformed")
            rva, size = _unpack("<II", data, root + data_entry)
            start = _section_offset(data, sections, rva)
            return data[start:start + size]
    raise NotAModule("no version resource")


def _blocks(data, offset, end):
    """The blocks of a VS_VERSIONINFO tree between offset and end, as (key, value, children)."""
    while offset + 6 <= end:
        length, value_length, value_type = _unpack("<HHH", data, offset)
        if length < 6 or offset + length > end:
            raise NotAModule("a version block runs past its parent")
        key_end = offset + 6
        while key_end + 1 < offset + length and data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if value_type == 1 else value_length
        value = data[value_start:value_start + value_bytes]
        if value_type == 1:
            value = value.decode("utf-16-le").rstrip("\0")
        children_start = (value_start + value_bytes + 3) & ~3
        yield key, value, list(_blocks(data, children_start, offset + length))
        offset = (offset + length + 3) & ~3


def version_strings(path):
    """The module's version strings, such as {"FileVersion": "1.0", ...}."""
    with open(path, "rb") as file:
        resource = _version_resource(file.read())
    strings = {}
    for key, _, children in _blocks(resource, 0, len(resource)):
        if key != "VS_VERSION_INFO":
            raise NotAModule("the version resource holds no VS_VERSION_INFO")
        for file_info, _, tables in children:
            if file_info == "StringFileInfo":
                for _, _, entries in tables:
                    strings.update({name: value for name, value, _ in entries})
    if "FileVersion" not in strings:
        raise NotAModule("the version resource gives no FileVersion")
    return strings
