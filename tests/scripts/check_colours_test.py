#!/usr/bin/env python3
"""scripts/check-colours over small planted trees: colour literals and style sheets it lets
through and those it names."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-colours")


def run(files):
    """(exit code, printed offence lines) of the script over a tree of {path under src/: text}."""
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, src], capture_output=True, text=True)
        return done.returncode, [line for line in done.stdout.splitlines() if line.startswith("src/")]


class CheckColoursTest(unittest.TestCase):
    def test_what_passes(self):
        for name, files in [
            ("a token", {"ui/lab/a.cpp": "painter.setPen(theme::current().primaryTone);\n"}),
            ("a colour in the theme", {"ui/theme/a_palette.h": "inline constexpr ThemedArgb x{0xFF2B4399, 0xFFB8C4FF};\n"}),
            ("a style sheet in the theme", {"ui/theme/theme.cpp": 'widget->setStyleSheet(QStringLiteral("color: red;"));\n'}),
            ("a colour table", {"core/store/color_tables.cpp": "{\"ordered\", 0xFF2F454B},\n"}),
            ("a data colour through the theme", {"ui/lab/a.cpp": "theme::setDataInk(label, colour);\n"}),
            ("a comment", {"ui/lab/a.cpp": "// once: label->setStyleSheet(\"color: #FFF\");\nint a = 0;\n"}),
        ]:
            with self.subTest(name):
                self.assertEqual(run(files), (0, []))

    def test_what_it_names(self):
        for name, files, what in [
            ("a hex colour", {"ui/lab/a.cpp": "QColor c = QColor::fromRgba(0xFF2B4399);\n"}, "hex colour"),
            ("a CSS colour", {"ui/lab/a.cpp": 'QString s = QStringLiteral("color: #2B4399;");\n'}, "CSS hex colour"),
            ("a literal style sheet", {"ui/lab/a.cpp": 'label->setStyleSheet(QStringLiteral("padding: 4px;"));\n'},
             "setStyleSheet outside ui/theme"),
            ("a built style sheet", {"ui/lab/a.cpp": "setStyleSheet(sheet);\n"}, "setStyleSheet outside ui/theme"),
            ("a style sheet in a colour table", {"core/store/color_tables.cpp": "w->setStyleSheet(s);\n"},
             "setStyleSheet outside ui/theme"),
        ]:
            with self.subTest(name):
                code, lines = run(files)
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(what, lines[0])


if __name__ == "__main__":
    unittest.main()
