#!/usr/bin/env python3
"""Every icon code the sources use has a picture: each Glyph::name used under src/ is declared in
ui/common/app_glyph.h and listed in the icon table of ui/common/app_glyph.cpp, and each listed
picture exists under assets/ and is an SVG document. Icon codes are declared only in app_glyph.h:
a private-use code point written anywhere else under src/ui is an icon the table cannot see.
Arguments: the src/ and assets/ folders (the repository's by default)."""
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "src"))
ASSETS = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets"))
HEADER = "ui/common/app_glyph.h"
TABLE = "ui/common/app_glyph.cpp"
SUFFIXES = (".cpp", ".h")

DECLARED = re.compile(r"constexpr\s+uint\s+(\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)\s*;")
ROW = re.compile(r'\{\s*(\w+)\s*,\s*"(\w+)"\s*,\s*"assets/([^"]+)"\s*\}')
# Glyph::name, not followed by a call or a scope: a code, not one of the functions.
USED = re.compile(r"\bGlyph\s*::\s*(\w+)\b(?!\s*[(:])")
# A literal in the Unicode private-use area, where the icon font's codes live.
PRIVATE_USE = re.compile(r"\b(0x[Ee][0-9A-Fa-f]{3}|0x[Ff][0-8][0-9A-Fa-f]{2}|5[7-9]\d{3}|6[0-3]\d{3})\b")
SKIPPED = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.DOTALL)


def code_of(text):
    """The text with comments and literals blanked, line breaks kept."""
    return SKIPPED.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def line_of(text, index):
    return text.count("\n", 0, index) + 1


def declared_codes(header_text):
    return {name: int(value, 0) for name, value in DECLARED.findall(code_of(header_text))}


def table_rows(table_text):
    return [(code, name, asset) for code, name, asset in ROW.findall(table_text)]


def used_names(sources):
    """{name: ["path:line", ...]} of the Glyph codes used in the {path: text} sources."""
    found = {}
    for path, text in sources.items():
        code = code_of(text)
        for m in USED.finditer(code):
            found.setdefault(m.group(1), []).append(f"{path}:{line_of(code, m.start())}")
    return found


def stray_codes(sources):
    """["path:line"] of private-use code points written outside the header, under ui/."""
    found = []
    for path, text in sources.items():
        if path == HEADER or not path.startswith("ui/"):
            continue
        code = code_of(text)
        found += [f"{path}:{line_of(code, m.start())}: {m.group(1)}" for m in PRIVATE_USE.finditer(code)]
    return found


def problems(sources, asset_exists):
    """Each way the sources and the table disagree, one line each."""
    codes = declared_codes(sources.get(HEADER, ""))
    rows = table_rows(sources.get(TABLE, ""))
    out = []
    listed = {}
    for code, name, asset in rows:
        if code not in codes:
            out.append(f"{TABLE}: table row {code} is not a code of {HEADER}")
            continue
        if name != code:
            out.append(f"{TABLE}: table row {code} is named \"{name}\"")
        if not asset_exists(asset):
            out.append(f"{TABLE}: {code} maps to assets/{asset}, which is not an SVG file")
        listed[code] = asset
    for name, places in sorted(used_names(sources).items()):
        if name not in codes:
            out.append(f"{places[0]}: Glyph::{name} is not declared in {HEADER}")
        elif name not in listed:
            out.append(f"{places[0]}: Glyph::{name} has no picture in the icon table of {TABLE}")
    for name in sorted(set(codes) - set(listed)):
        out.append(f"{HEADER}: Glyph::{name} has no picture in the icon table of {TABLE}")
    out += [f"{place} is an icon code outside {HEADER}" for place in stray_codes(sources)]
    return out


def read_sources(root):
    sources = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(SUFFIXES):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    sources[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    return sources


def svg_exists(asset):
    path = os.path.join(ASSETS, asset)
    if not asset.endswith(".svg") or not os.path.isfile(path):
        return False
    try:
        return ElementTree.parse(path).getroot().tag.endswith("svg")
    except ElementTree.ParseError:
        return False


HEADER_TEXT = """namespace Glyph {
constexpr uint search = 0xE8B6;  // a magnifier
constexpr uint more = 59860;
void paint(QPainter& p, const QRectF& box, uint code, const QColor& color);
}"""


class IconTable(unittest.TestCase):
    def test_the_check_finds_each_kind_of_fault(self):
        table = '{search, "search", "assets/svg/glyph/search.svg"},\n{more, "more", "assets/svg/more.svg"},'
        good = {HEADER: HEADER_TEXT, TABLE: table,
                "ui/a.cpp": "Glyph::paint(p, r, Glyph::search, c);\nauto i = Glyph::icon(Glyph::more, 16, c);"}
        exists = lambda asset: True
        self.assertEqual(problems(good, exists), [])
        cases = [
            ("ui/a.cpp", "new AppGlyph(Glyph::lost, 16, c);", "ui/a.cpp:1: Glyph::lost is not declared"),
            ("ui/b.cpp", "new AppIconButton(0xE8B7, [] {});", "ui/b.cpp:1: 0xE8B7 is an icon code outside"),
            ("ui/c.h", "constexpr uint pen = 58313;", "ui/c.h:1: 58313 is an icon code outside"),
            (TABLE, '{search, "search", "assets/svg/glyph/search.svg"},', "Glyph::more has no picture"),
            (TABLE, table + '\n{gone, "gone", "assets/svg/gone.svg"},', "table row gone is not a code"),
        ]
        for path, text, message in cases:
            with self.subTest(text=text):
                found = problems({**good, path: text}, exists)
                self.assertTrue(any(message in line for line in found), found)
        missing = problems(good, lambda asset: asset != "svg/more.svg")
        self.assertEqual(missing, [f"{TABLE}: more maps to assets/svg/more.svg, which is not an SVG file"])

    def test_comments_strings_and_calls_are_not_codes(self):
        sources = {HEADER: HEADER_TEXT, TABLE: '{search, "search", "assets/svg/s.svg"},{more, "more", "assets/svg/m.svg"},',
                   "ui/a.cpp": '// Glyph::gone 0xE999\nconst char* t = "Glyph::gone";\nGlyph::paint(p, r, 0, c);\n'
                               '/* 0xE999 */ QChar(0x2715);',
                   "core/b.cpp": "int x = 0xE000;"}
        self.assertEqual(problems(sources, lambda asset: True), [])

    def test_every_icon_code_of_the_sources_has_a_picture(self):
        self.assertTrue(os.path.isdir(SRC), SRC)
        sources = read_sources(SRC)
        self.assertIn(TABLE, sources)
        self.assertGreater(len(table_rows(sources[TABLE])), 50)
        found = problems(sources, svg_exists)
        self.assertEqual(found, [], "\n" + "\n".join(found))


if __name__ == "__main__":
    unittest.main()
