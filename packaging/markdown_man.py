#!/usr/bin/env python3
"""Writes a manual page (man(7) with tbl tables, gzip-compressed as Debian
keeps them) from one of the documentation's Markdown pages: its headings,
paragraphs, lists, code blocks and tables, as the pages write them. The same
page and date give the same bytes.

  markdown_man.py PAGE.md OUT.N.gz NAME SECTION VERSION DATE_EPOCH SUMMARY
"""

import datetime
import gzip
import pathlib
import re
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*$")
BULLET = re.compile(r"^(\s*)[-*]\s+(.*)$")
TABLE_RULE = re.compile(r"^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$")


def escaped(text):
    """Text as roff reads it: backslashes and hyphens escaped, every other character beyond ASCII named."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)


def inline(text):
    """Markdown's inline marks as roff fonts; a link as its text."""
    text = re.sub(r"!\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\([^)]*\)", r"\1", text)
    pieces = []
    for part in re.split(r"(`+[^`]*?`+)", text):
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            pieces.append("\\fB" + escaped(part.strip("`")) + "\\fR")
        else:
            part = escaped(part)
            part = re.sub(r"\*\*(.+?)\*\*", r"\\fB\1\\fR", part)
            pieces.append(part)
    return "".join(pieces)


def line_start(text):
    """A line of roff text never starts as a request does."""
    return "\\&" + text if text.startswith((".", "'")) else text


def table(rows):
    cells = [[cell.strip() for cell in re.split(r"(?<!\\)\|", row.strip().strip("|"))] for row in rows]
    columns = max(len(row) for row in cells)
    out = [".ad l", ".TS", "allbox tab(\t);", " ".join(["lb"] * columns), " ".join(["l"] * (columns - 1) + ["lx"]) + "."]
    for row in cells:
        row = row + [""] * (columns - len(row))
        out.append("\t".join("T{\n" + line_start(inline(cell.replace("\\|", "|"))) + "\nT}" for cell in row))
    out += [".TE", ".ad b"]
    return out


def convert(markdown, name, section, version, epoch, summary):
    date = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%B %Y")
    out = ["'\\\" t", f'.TH {name.upper()} {section} "{date}" "gauge-bench {version}" "gauge-bench"',
           ".SH NAME", f"{escaped(name)} \\- {escaped(summary)}"]
    lines = markdown.split("\n")
    paragraph = []
    in_list = False

    def flush():
        nonlocal paragraph
        if paragraph:
            out.append(line_start(inline(" ".join(part.strip() for part in paragraph))))
            paragraph = []

    i = 0
    first_heading = True
    while i < len(lines):
        line = lines[i]
        if FENCE.match(line):
            flush()
            indent = len(line) - len(line.lstrip())
            out += [".PP" if not in_list else ".IP", ".RS 4", ".nf"]
            i += 1
            while i < len(lines) and not FENCE.match(lines[i]):
                out.append(line_start(escaped(lines[i][indent:] if lines[i][:indent].isspace() else lines[i])))
                i += 1
            out += [".fi", ".RE"]
            i += 1
            continue
        if line.lstrip().startswith("|") and i + 1 < len(lines) and TABLE_RULE.match(lines[i + 1]):
            flush()
            rows = [line]
            i += 2
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                rows.append(lines[i])
                i += 1
            out += [".PP" if not in_list else ".IP"] + table(rows)
            continue
        heading = HEADING.match(line)
        if heading:
            flush()
            in_list = False
            level, text = len(heading.group(1)), heading.group(2)
            if first_heading and level == 1:
                out += [".SH DESCRIPTION"]
            else:
                out.append((".SH " if level <= 2 else ".SS ") + '"' + inline(text).replace('"', '\\(dq') + '"')
            first_heading = False
            i += 1
            continue
        bullet = BULLET.match(line)
        if bullet:
            flush()
            in_list = True
            out.append(".IP \\(bu 2")
            paragraph = [bullet.group(2)]
            i += 1
            continue
        if not line.strip():
            flush()
            if in_list and i + 1 < len(lines) and lines[i + 1].strip() and not lines[i + 1].startswith((" ", "\t")) \
                    and not BULLET.match(lines[i + 1]):
                in_list = False
            i += 1
            if i < len(lines) and lines[i].strip() and not in_list and not HEADING.match(lines[i]):
                out.append(".PP")
            continue
        paragraph.append(line)
        i += 1
    flush()
    return "\n".join(out) + "\n"


def main():
    source, output, name, section, version, epoch, summary = sys.argv[1:8]
    if not epoch.isdigit():
        sys.exit(f"markdown_man.py: the date '{epoch}' is not seconds since 1970")
    page = convert(pathlib.Path(source).read_text(encoding="utf-8"), name, section, version, epoch, summary)
    # No name or time in the compressed file, so that the page is the same from build to build.
    pathlib.Path(output).write_bytes(gzip.compress(page.encode("ascii"), compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
