#!/usr/bin/env python3
"""The bench's layers hold: every include of a bench header names its folder
(`#include "host/token_catalogue.h"`), and a layer's files include only their
own folder's headers and those of the layers it links, directly or through
another layer, as bench/CMakeLists.txt says. Every layer has the bench's
folder as its include path, so only this check stops an include that runs up
a layer or a bare name that resolves in the including file's own folder.

  layers_test.py SOURCE_DIR
"""

import pathlib
import re
import sys
import tempfile
import unittest

LAYER = re.compile(r"bench_layer\((bench_\w+)\s+(\w+)")
LINKS = re.compile(r"target_link_libraries\((bench_\w+)\s+([^)]*)\)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layers(cmake_text):
    """Each layer's folder, and the folders of the layers it links."""
    folder_of = dict(LAYER.findall(cmake_text))
    linked = {folder: set() for folder in folder_of.values()}
    for target, libraries in LINKS.findall(cmake_text):
        if target in folder_of:
            linked[folder_of[target]] |= {folder_of[name] for name in libraries.split() if name in folder_of}
    return linked


def reachable(linked):
    """Each folder with every folder below it, its own included."""
    def below(folder, seen):
        for lower in linked[folder] - seen:
            seen.add(lower)
            below(lower, seen)
        return seen
    return {folder: below(folder, {folder}) for folder in linked}


def faults(bench, allowed):
    """One line per include that names no folder or a folder its layer may not use."""
    found = []
    folders_of = {}
    for header in bench.glob("**/*.h"):
        folders_of.setdefault(header.name, []).append(header.relative_to(bench).as_posix())
    for path in sorted(bench.glob("**/*")):
        if path.suffix not in (".h", ".cpp") or path.parent == bench:
            continue
        folder = path.relative_to(bench).parts[0]
        if folder not in allowed:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            where = f"{path.relative_to(bench.parent)}:{line}"
            if "/" not in name:
                if name in folders_of:
                    found.append(f'{where}: "{name}" names no folder: write "{" or ".join(folders_of[name])}"')
                continue
            used = name.split("/")[0]
            if used in allowed and used not in allowed[folder]:
                found.append(f'{where}: {folder}/ includes "{name}", but {folder}/ does not build on {used}/')
    return found


class TheBenchsLayers(unittest.TestCase):
    root = None

    def test_every_include_keeps_to_the_layers(self):
        bench = self.root / "bench"
        allowed = reachable(layers((bench / "CMakeLists.txt").read_text(encoding="utf-8")))
        self.assertIn("server", allowed, "no layers found in bench/CMakeLists.txt")
        self.assertEqual(faults(bench, allowed), [])

    def test_finds_a_bare_include_and_one_that_runs_up(self):
        cmake = ("bench_layer(bench_host host a.cpp)\nbench_layer(bench_render render b.cpp)\n"
                 "target_link_libraries(bench_render PUBLIC bench_host)\n")
        with tempfile.TemporaryDirectory() as scratch:
            bench = pathlib.Path(scratch) / "bench"
            for name, text in {"host/units.h": "", "render/png.h": "", "render/png.cpp": '#include "host/units.h"\n',
                               "host/a.cpp": '#include "units.h"\n#include <vector>\n#include "render/png.h"\n'}.items():
                (bench / name).parent.mkdir(parents=True, exist_ok=True)
                (bench / name).write_text(text)
            found = faults(bench, reachable(layers(cmake)))
        self.assertEqual(len(found), 2, found)
        self.assertIn('bench/host/a.cpp:1: "units.h" names no folder', found[0])
        self.assertIn('bench/host/a.cpp:3: host/ includes "render/png.h", but host/ does not build on render/', found[1])


if __name__ == "__main__":
    TheBenchsLayers.root = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
