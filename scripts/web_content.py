#!/usr/bin/python3
"""The content as the browser build packs it: a copy of content/ whose fonts keep only the
glyphs the game can show (printable ASCII plus every character of the content's strings and
of the string literals in the game's code), so a phone downloads a few kilobytes of font
instead of the whole of DejaVu. The desktop keeps the full fonts.

    /usr/bin/python3 scripts/web_content.py --content content --out build/web-build/content \
        [--sources game template engine] [--stamp FILE]

Fails, naming the character and the files that use it, when a font has no glyph for a
character the game shows; the text would otherwise draw as '?'. Needs Debian's fonttools
(pyftsubset and the fontTools module of /usr/bin/python3).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

FONT_EXTENSIONS = (".ttf", ".otf")
PRINTABLE_ASCII = set(range(0x20, 0x7F))


def json_strings(text):
    """Every string literal of a JSON file that may hold // and /* */ comments, decoded."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif c == '"':
            i += 1
            out = []
            while i < n and text[i] != '"':
                if text[i] == "\\" and i + 1 < n:
                    e = text[i + 1]
                    if e == "u" and i + 6 <= n:
                        unit = int(text[i + 2:i + 6], 16)
                        i += 6
                        # A surrogate pair written as two escapes is one character.
                        if 0xD800 <= unit < 0xDC00 and text.startswith("\\u", i) and i + 6 <= n:
                            low = int(text[i + 2:i + 6], 16)
                            if 0xDC00 <= low < 0xE000:
                                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)
                                i += 6
                        out.append(chr(unit))
                        continue
                    out.append({"n": "\n", "t": "\t", "r": "\r", "b": "\b", "f": "\f"}.get(e, e))
                    i += 2
                else:
                    out.append(text[i])
                    i += 1
            yield "".join(out)
            i += 1
        else:
            i += 1


def cpp_strings(text):
    """The string and character literals of a C++ file as written (comments skipped)."""
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif text.startswith('R"', i):
            open_paren = text.find("(", i + 2)
            if open_paren < 0:
                return
            delimiter = ")" + text[i + 2:open_paren] + '"'
            end = text.find(delimiter, open_paren + 1)
            if end < 0:
                return
            yield text[open_paren + 1:end]
            i = end + len(delimiter)
        elif text[i] in "\"'":
            quote = text[i]
            j = i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            yield text[i + 1:j]
            i = j + 1
        else:
            i += 1


def shown_characters(content, sources, root):
    """{code point: [files using it]} for the non-ASCII characters the game may draw."""
    used = {}

    def note(strings, label):
        for s in strings:
            for ch in s:
                cp = ord(ch)
                if cp >= 0x80 and ch.isprintable():
                    files = used.setdefault(cp, [])
                    if label not in files:
                        files.append(label)

    for folder, _, files in sorted(os.walk(content)):
        for name in sorted(files):
            if name.endswith(".json"):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    note(json_strings(f.read()), os.path.relpath(path, root))
    for source in sources:
        for folder, _, files in sorted(os.walk(source)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        note(cpp_strings(f.read()), os.path.relpath(path, root))
    return used


def subset_font(source, target, codepoints):
    unicodes = ",".join(f"U+{cp:04X}" for cp in sorted(codepoints))
    # No hinting: stb_truetype rasterises outlines without it. Kerning (GPOS, kern) stays.
    subprocess.run(["pyftsubset", source, f"--unicodes={unicodes}", f"--output-file={target}",
                    "--no-hinting", "--notdef-outline", "--name-IDs=*", "--name-languages=*",
                    "--layout-features=*", "--drop-tables+=FFTM"], check=True)


def font_cmap(path):
    from fontTools.ttLib import TTFont  # Debian's python3-fonttools, with pyftsubset

    with TTFont(path) as font:
        return set(font.getBestCmap().keys())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--sources", nargs="*", default=[])
    parser.add_argument("--stamp")
    args = parser.parse_args()
    content = os.path.abspath(args.content)
    root = os.path.dirname(content)
    out = os.path.abspath(args.out)

    used = shown_characters(content, [os.path.abspath(s) for s in args.sources], root)
    wanted = PRINTABLE_ASCII | set(used)

    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".content-", dir=parent)
    try:
        problems = []
        for folder, _, files in os.walk(content):
            for name in files:
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, content)
                target = os.path.join(staging, rel)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                if not name.lower().endswith(FONT_EXTENSIONS):
                    shutil.copyfile(path, target)
                    continue
                subset_font(path, target, wanted)
                have = font_cmap(target)
                for cp in sorted(wanted - have):
                    where = ", ".join(used.get(cp, ["printable ASCII"]))
                    problems.append(f"web content: {os.path.relpath(path, root)} has no glyph for U+{cp:04X} "
                                    f"'{chr(cp)}', used in {where}")
        if problems:
            print("\n".join(problems), file=sys.stderr)
            return 1
        if os.path.isdir(out):
            shutil.rmtree(out)
        os.chmod(staging, 0o755)
        os.rename(staging, out)
        staging = None
    finally:
        if staging:
            shutil.rmtree(staging, ignore_errors=True)
    extra = "".join(chr(cp) for cp in sorted(used))
    print(f"web content: fonts cut to printable ASCII and {len(used)} more ({extra})")
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(extra + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
