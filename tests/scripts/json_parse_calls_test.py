#!/usr/bin/env python3
"""No JSON text under src/ is parsed outside core/base: every parse goes through the depth-limited
parse of core/base/json_parse.h. Scans the tree given as the first argument (src/ by default) for
direct calls of Json::parse, nlohmann::json::parse and (nlohmann::)ordered_json::parse, comments and
string literals left out; also checks the scan itself over planted texts."""
import os
import re
import sys
import unittest

SRC = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                      os.path.join(os.path.dirname(__file__), "..", "..", "src"))
ALLOWED_FOLDER = "core/base/"
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")

PARSE_CALL = re.compile(r"\b(?:Json|(?:nlohmann\s*::\s*)?(?:ordered_)?json)\s*::\s*parse\s*\(")
# A comment, a raw string, a string or a character literal.
SKIPPED = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'',
                     re.DOTALL)


def code_of(text):
    """The text with comments and literals blanked, line breaks kept."""
    return SKIPPED.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def parse_calls(path, text):
    """["path:line"] of every direct parse call in the text."""
    code = code_of(text)
    return [f"{path}:{code.count(chr(10), 0, m.start()) + 1}" for m in PARSE_CALL.finditer(code)]


def offending_calls(root):
    found = []
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            if relative.startswith(ALLOWED_FOLDER):
                continue
            with open(path, encoding="utf-8") as f:
                found += parse_calls(relative, f.read())
    return sorted(found)


class ParseCalls(unittest.TestCase):
    def test_the_scan_finds_direct_calls_only(self):
        cases = [
            ("Json v = Json::parse(text);", 1),
            ("auto v = nlohmann::json::parse(t, nullptr, false);", 1),
            ("auto v = nlohmann::ordered_json::parse(t);\nauto w = ordered_json :: parse (t);", 2),
            ("// Json::parse(text) is not used here\n/* json::parse(x) */", 0),
            ('const char* doc = "Json::parse(";\nauto raw = R"(Json::parse(x))";', 0),
            ("Json v = parseJsonOrThrow(text); catch (const Json::parse_error&) {}", 0),
            ("RouteLocation::parse(uri);", 0),
        ]
        for text, count in cases:
            with self.subTest(text=text):
                self.assertEqual(len(parse_calls("a.cpp", text)), count)
        self.assertEqual(parse_calls("a.cpp", "int a;\n\nJson::parse(t);"), ["a.cpp:3"])

    def test_src_parses_json_only_in_core_base(self):
        self.assertTrue(os.path.isdir(SRC), SRC)
        calls = offending_calls(SRC)
        self.assertEqual(calls, [], "parse through core/base/json_parse.h instead:\n" + "\n".join(calls))


if __name__ == "__main__":
    unittest.main()
