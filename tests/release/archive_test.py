#!/usr/bin/env python3
"""The simulator's release archive: its layout, its Readme (Windows text,
the project's version and every module's own), modules and panel files
identical to the shipped ones, every text file in Windows text, the same bytes
from two runs, and a module whose version cannot be read refusing the archive.

  archive_test.py PACKAGING_DIR SHIPPED_DIR AIRCRAFT_DIR VERSION NAME AIRCRAFT EXPECT_SHIPPED
"""

import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

packaging, shipped, aircraft_dir, version, name, aircraft, expect_shipped = sys.argv[1:8]
sys.path.insert(0, packaging)
import module_version  # noqa: E402

shipped = pathlib.Path(shipped)
modules = sorted(shipped.glob("*.gau"))
TEXT_SUFFIXES = {".cfg", ".txt"}
BINARY_SUFFIXES = {".gau", ".bmp"}


def make_archive(output, module_folder=shipped):
    return subprocess.run(
        [sys.executable, f"{packaging}/simulator_archive.py", "--version", version, "--name", name,
         "--aircraft", aircraft, "--modules", str(module_folder), "--panels", aircraft_dir, "--output", str(output)],
        capture_output=True, text=True)


class ArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.first, cls.second = (pathlib.Path(cls.scratch.name) / run for run in ("first", "second"))
        for output in (cls.first, cls.second):
            result = make_archive(output)
            assert result.returncode == 0, result.stderr
        cls.path = cls.first / f"{name}-{version}.zip"
        cls.archive = zipfile.ZipFile(cls.path)

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()
        cls.scratch.cleanup()

    def test_laid_out_as_the_simulator_folders(self):
        panel_files = {f"Aircraft/{aircraft}/{panel}/{file}" for panel in ("panel", "panel.wheeled")
                       for file in ("panel.cfg", "panel_background.bmp")}
        expected = {f"Gauges/{module.name}" for module in modules} | panel_files | {"Readme.txt"}
        names = self.archive.namelist()
        self.assertEqual(set(names), expected)
        self.assertEqual(names, sorted(names))
        self.assertEqual(len(modules), 17)

    def test_files_are_the_shipped_ones(self):
        for module in modules:
            self.assertEqual(self.archive.read(f"Gauges/{module.name}"), module.read_bytes(), module.name)
        for panel in ("panel", "panel.wheeled"):
            for file in ("panel.cfg", "panel_background.bmp"):
                source = pathlib.Path(aircraft_dir, panel, file).read_bytes()
                self.assertEqual(self.archive.read(f"Aircraft/{aircraft}/{panel}/{file}"), source)

    def test_readme_in_windows_text_with_the_versions(self):
        readme = self.archive.read("Readme.txt").decode("ascii")
        self.assertNotIn("\n", readme.replace("\r\n", ""), "a line ends without CR LF")
        self.assertIn(f"{name} {version}", readme)
        self.assertIn("panel=wheeled", readme)
        self.assertIn("need no other files", readme)
        lines = readme.split("\r\n")
        for module in modules:
            module_version_text = module_version.version_strings(module)["FileVersion"]
            line = next((line for line in lines if line.startswith(module.name + " ")), None)
            self.assertIsNotNone(line, f"the Readme does not list {module.name}")
            self.assertIn(f"version {module_version_text} ", line + " ")

    def test_every_text_file_in_windows_text(self):
        # Notepad shows a file whose lines end in LF alone as one line.
        for info in self.archive.infolist():
            suffix = pathlib.PurePosixPath(info.filename).suffix
            self.assertIn(suffix, BINARY_SUFFIXES | TEXT_SUFFIXES, f"{info.filename}: neither text nor binary")
            if suffix in TEXT_SUFFIXES:
                data = self.archive.read(info)
                bare = data.replace(b"\r\n", b"")
                self.assertEqual((bare.count(b"\n"), bare.count(b"\r")), (0, 0),
                                 f"{info.filename}: a line ends without CR LF")
                self.assertTrue(data.endswith(b"\r\n"), f"{info.filename}: the last line has no CR LF")

    def test_same_bytes_every_time_with_fixed_times_and_attributes(self):
        self.assertEqual(self.path.read_bytes(), (self.second / self.path.name).read_bytes())
        for info in self.archive.infolist():
            self.assertEqual((info.date_time, info.external_attr), ((1980, 1, 1, 0, 0, 0), 0x20), info.filename)

    def test_modules_carry_no_link_time(self):
        # A link time in the PE header would make every build's modules, and so the archive, differ.
        for module in modules:
            data = module.read_bytes()
            (header,) = struct.unpack_from("<I", data, 0x3C)
            self.assertEqual(struct.unpack_from("<I", data, header + 8)[0], 0, module.name)

    def test_a_module_without_a_readable_version_refuses_the_archive(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = pathlib.Path(scratch, "modules")
            folder.mkdir()
            shutil.copy(modules[0], folder)
            pathlib.Path(folder, "Broken.gau").write_bytes(modules[0].read_bytes()[:512])
            result = make_archive(pathlib.Path(scratch, "out"), folder)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("version cannot be read", result.stderr)
            self.assertEqual(list(pathlib.Path(scratch, "out").glob("*")), [])


if __name__ == "__main__":
    if len(modules) == 0 and expect_shipped != "1":
        print(f"skipped: the shipped modules are not in {shipped}")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
