#!/usr/bin/env python3
"""Reads a Windows program's import tables: what it binds when it starts, and what it binds late.

    pe_imports.py PROGRAM...                  lists "static DLL!function" and "delay DLL!function"
    pe_imports.py --check-delay-thunks PROG   fails unless every delay-load slot starts out
                                              pointing into the program's code
    pe_imports.py --allowed LIST PROGRAM...   prints every import, static or delay, that LIST
                                              does not hold, and fails if there is one

LIST holds one "dll!function" a line, the DLL name in lower case, or "dll!*" for every function
of that DLL; blank lines and lines starting with "#" are ignored.

A delay-load slot holds, until its first call, the address of a small stub that asks the
delay-load helper to bind the function. ld's i386 back end drops an import library's code
section when nothing names its jump stub (calls through __imp_ pointers never do); for a
delay-load library that drops the stub too, the slot then holds 0 and the first call jumps to
address 0. The check catches every such slot at build time.
"""
import re
import struct
import sys

EXECUTABLE = 0x20 | 0x20000000  # IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE


class Image:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: not a PE file")
        count, self.symbol_table, self.symbol_count, optional_size = struct.unpack_from("<H4xIIH", self.data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        self.wide = magic == 0x20B
        self.image_base = struct.unpack_from("<Q" if self.wide else "<I", self.data, optional + (24 if self.wide else 28))[0]
        directories = optional + (112 if self.wide else 96)
        self.directories = [struct.unpack_from("<II", self.data, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(count):
            name, vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<8sIIII", self.data, table + 40 * i)
            flags = struct.unpack_from("<I", self.data, table + 40 * i + 36)[0]
            self.sections.append((name.rstrip(b"\0").decode(), vaddr, max(vsize, raw_size), raw_ptr, raw_size, flags))

    def offset(self, rva):
        for _, vaddr, size, raw_ptr, raw_size, _ in self.sections:
            if vaddr <= rva < vaddr + size and rva - vaddr < raw_size:
                return raw_ptr + rva - vaddr
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def executable(self, rva):
        return any(vaddr <= rva < vaddr + size and flags & EXECUTABLE
                   for _, vaddr, size, _, _, flags in self.sections)

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def pointer(self, rva):
        return struct.unpack_from("<Q" if self.wide else "<I", self.data, self.offset(rva))[0]

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def names(self, table_rva):
        """The function names of an import name table, ordinals as '#N'."""
        size = 8 if self.wide else 4
        ordinal_flag = 1 << (63 if self.wide else 31)
        rva = table_rva
        while True:
            entry = self.pointer(rva)
            if entry == 0:
                return
            yield f"#{entry & 0xFFFF}" if entry & ordinal_flag else self.text((entry & 0x7FFFFFFF) + 2)
            rva += size

    def static_imports(self):
        rva, size = self.directories[1]
        if not size:
            return
        while True:
            lookup, _, _, name, first = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                return
            for function in self.names(lookup or first):
                yield self.text(name), function
            rva += 20

    def symbols(self):
        """(name, RVA) of the symbols that the linker kept in the file, if it kept any."""
        strings = self.symbol_table + 18 * self.symbol_count
        index = 0
        while index < self.symbol_count:
            record = self.symbol_table + 18 * index
            raw, value, section, _, _, auxiliary = struct.unpack_from("<8sIhHBB", self.data, record)
            if raw[:4] == b"\0\0\0\0":
                start = strings + struct.unpack_from("<I", raw, 4)[0]
                name = self.data[start:self.data.index(b"\0", start)].decode("ascii", "replace")
            else:
                name = raw.rstrip(b"\0").decode("ascii", "replace")
            if 0 < section <= len(self.sections):
                yield name, self.sections[section - 1][1] + value
            index += 1 + auxiliary

    def delay_descriptors(self):
        """(DLL name, [function], [initial slot address]) for each delay-loaded DLL.

        ld leaves the delay-import directory of the header empty; the descriptors are found by
        the names that dlltool gives them. A program without symbols raises."""
        if not self.symbol_table:
            raise ValueError("the program carries no symbols; its delay-load descriptors cannot be found")
        for symbol, rva in sorted(self.symbols()):
            if "_DELAY_IMPORT_DESCRIPTOR_" not in symbol:
                continue
            attributes, name, _, iat, names = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            base = 0 if attributes & 1 else self.image_base  # old-style descriptors hold addresses
            functions = list(self.names(names - base))
            step = 8 if self.wide else 4
            slots = [self.pointer(iat - base + step * i) for i in range(len(functions))]
            yield self.text(name - base), functions, slots


def read_allowed(path):
    """The "dll!function" entries of an import list; raises on a line of any other form."""
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            entry = line.strip()
            if not entry or entry.startswith("#"):
                continue
            if not re.fullmatch(r"[a-z0-9_.-]+\.dll![^\s!]+", entry):
                raise ValueError(f"{path}:{number}: not a lower-case \"dll!function\": {entry!r}")
            allowed.add(entry)
    return allowed


def imports(image):
    """("static" or "delay", "dll!function") for every import of a program, DLL names in lower case."""
    for dll, function in image.static_imports():
        yield "static", f"{dll.lower()}!{function}"
    for dll, functions, _ in image.delay_descriptors():
        for function in functions:
            yield "delay", f"{dll.lower()}!{function}"


def main(argv):
    if argv[:1] == ["--allowed"]:
        if len(argv) < 3:
            print("usage: pe_imports.py --allowed LIST PROGRAM...", file=sys.stderr)
            return 2
        allowed = read_allowed(argv[1])
        outside = [f"{path}: {kind} {name}" for path in argv[2:] for kind, name in imports(Image(path))
                   if name not in allowed and name.split("!")[0] + "!*" not in allowed]
        for line in outside:
            print(line)
        return 1 if outside else 0
    if argv[:1] == ["--check-delay-thunks"]:
        failures = []
        for path in argv[1:]:
            image = Image(path)
            for dll, functions, slots in image.delay_descriptors():
                for function, slot in zip(functions, slots):
                    if slot < image.image_base or not image.executable(slot - image.image_base):
                        failures.append(f"{path}: {dll}!{function} starts at {slot:#x}, outside the program's code")
        for line in failures:
            print(line, file=sys.stderr)
        return 1 if failures else 0
    for path in argv:
        for kind, name in imports(Image(path)):
            print(f"{kind} {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
