#!/usr/bin/env python3
"""The documentation's links hold: every relative link and picture in the top
README, the pages in docs/ and the READMEs of the bench's folders (and the
other READMEs the documentation installs) names a file that exists, and every
#anchor a heading of the page it points into, as GitHub makes anchors from
headings.

  doc_links_test.py SOURCE_DIR
"""

import pathlib
import re
import sys
import tempfile
import unittest

LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"(`+).*?\1")


def documents(root):
    """The Markdown files the documentation is made of."""
    found = [root / "README.md", root / "scenarios" / "README.md", root / "tools" / "painter" / "README.md"]
    found += sorted((root / "docs").glob("*.md"))
    found += sorted((root / "bench").glob("**/README.md"))
    return [path for path in found if path.is_file()]


def prose_lines(text):
    """(line number, line) outside fenced code blocks."""
    fenced = False
    for number, line in enumerate(text.split("\n"), start=1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = INLINE_CODE.sub(lambda match: match.group(0).strip("`"), heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link's text stands for it
    text = "".join(c for c in text.lower() if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path):
    made = set()
    seen = {}
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        made.add(base if count == 0 else f"{base}-{count}")
    return made


def broken_links(paths):
    """'file:line: why' for each relative link or picture that leads nowhere."""
    problems = []
    known = {}
    for path in paths:
        for number, line in prose_lines(path.read_text(encoding="utf-8")):
            for match in LINK.finditer(INLINE_CODE.sub("", line)):
                target = match.group(1)
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # http:, mailto: ...
                    continue
                file_part, _, anchor = target.partition("#")
                destination = (path.parent / file_part).resolve() if file_part else path.resolve()
                where = f"{path}:{number}"
                if not destination.exists():
                    problems.append(f"{where}: {target}: no such file")
                    continue
                if anchor:
                    if destination.suffix != ".md":
                        problems.append(f"{where}: {target}: an anchor into a file that is not Markdown")
                        continue
                    if destination not in known:
                        known[destination] = anchors(destination)
                    if anchor not in known[destination]:
                        problems.append(f"{where}: {target}: no heading gives the anchor #{anchor}")
    return problems


class DocumentationLinks(unittest.TestCase):
    def test_every_link_and_picture_of_the_documentation_holds(self):
        paths = documents(pathlib.Path(sys.argv[1]))
        self.assertIn("README.md", [path.name for path in paths])
        self.assertGreater(len([path for path in paths if path.parent.name == "docs"]), 0, "no pages in docs/")
        problems = broken_links(paths)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_a_broken_file_anchor_or_picture_is_found_and_code_is_not_read(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "docs").mkdir()
            (root / "docs" / "there.png").write_bytes(b"")
            (root / "docs" / "page.md").write_text(
                "# A page\n\n## `run`: a scripted life\n\n## Errors\n\n### Errors\n\n## The panel's warnings\n",
                encoding="utf-8")
            (root / "README.md").write_text(
                "\n".join([
                    "# Top",
                    "[fine](docs/page.md#run-a-scripted-life) [fine](docs/page.md#errors-1)",
                    "[fine](docs/page.md#the-panels-warnings) [fine](#top) ![fine](docs/there.png)",
                    "[gone](docs/gone.md)",
                    "[no anchor](docs/page.md#nowhere)",
                    "![no picture](docs/missing.png)",
                    "[no anchor here](#bottom)",
                    "`[in code](docs/also-gone.md)` [away](https://example.org/x.md)",
                    "```",
                    "[in a block](docs/gone-too.md)",
                    "```",
                ]) + "\n", encoding="utf-8")
            problems = broken_links([root / "README.md", root / "docs" / "page.md"])
        self.assertEqual([problem.split(": ", 1)[1] for problem in problems], [
            "docs/gone.md: no such file",
            "docs/page.md#nowhere: no heading gives the anchor #nowhere",
            "docs/missing.png: no such file",
            "#bottom: no heading gives the anchor #bottom",
        ])
        self.assertEqual([problem.split(": ", 1)[0].rsplit(":", 1)[1] for problem in problems], ["4", "5", "6", "7"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
