#!/usr/bin/env python3
"""Writes the release archive for the simulator's users: the shipped modules
in Gauges/, the aircraft's panel folders in Aircraft/<aircraft>/, and a
Readme.txt in Windows text. The same inputs give the same archive, byte for
byte: entries in sorted order, with fixed times and attributes.

  simulator_archive.py --version V --name N --aircraft A --modules DIR --panels DIR --output DIR
"""

import argparse
import pathlib
import string
import sys
import zipfile

import module_version

# Zip's earliest time: nothing of the build machine's clock goes in.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
FILE_ATTRIBUTES = 0x20  # FILE_ATTRIBUTE_ARCHIVE, as Windows gives a plain file


def readme(version, name, aircraft, modules):
    width = max(len(module.stem) for module in modules)
    lines = []
    for module in modules:
        strings = module_version.version_strings(module)
        description = strings.get("FileDescription", "")
        lines.append(f"{module.name:<{width + 4}}  version {strings['FileVersion']:<6}  {description}".rstrip())
    template = string.Template((pathlib.Path(__file__).parent / "Readme.txt.in").read_text(encoding="utf-8"))
    title = f"{name} {version}"
    text = template.substitute(title=title, underline="=" * len(title), aircraft=aircraft, modules="\n".join(lines))
    return text.replace("\n", "\r\n").encode("ascii")


def entries(version, name, aircraft, module_folder, panel_folder):
    """(name in the archive, bytes) of every file, in sorted order."""
    modules = sorted(module_folder.glob("*.gau"))
    if not modules:
        raise SystemExit(f"simulator_archive: no modules (*.gau) in {module_folder}")
    files = {f"Gauges/{module.name}": module.read_bytes() for module in modules}
    for panel in ("panel", "panel.wheeled"):
        folder = panel_folder / panel
        if not (folder / "panel.cfg").is_file():
            raise SystemExit(f"simulator_archive: no panel.cfg in {folder}")
        for file in sorted(folder.iterdir()):
            if file.suffix in (".cfg", ".bmp"):
                files[f"Aircraft/{aircraft}/{panel}/{file.name}"] = file.read_bytes()
    files["Readme.txt"] = readme(version, name, aircraft, modules)
    return sorted(files.items())


def write_archive(path, files):
    partial = path.with_suffix(".zip.partial")
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.create_system = 0  # MS-DOS attributes, as the simulator's users unpack it on Windows
            info.external_attr = FILE_ATTRIBUTES
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    partial.replace(path)  # no half-written archive under the real name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("version", "name", "aircraft", "modules", "panels", "output"):
        parser.add_argument(f"--{option}", required=True)
    options = parser.parse_args()
    output = pathlib.Path(options.output)
    output.mkdir(parents=True, exist_ok=True)
    path = output / f"{options.name}-{options.version}.zip"
    try:
        files = entries(options.version, options.name, options.aircraft, pathlib.Path(options.modules),
                        pathlib.Path(options.panels))
    except module_version.NotAModule as error:
        raise SystemExit(f"simulator_archive: a module's version cannot be read: {error}")
    write_archive(path, files)
    print(path)


if __name__ == "__main__":
    sys.exit(main())
