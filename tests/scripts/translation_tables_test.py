#!/usr/bin/env python3
"""The translation tables: en-US.json holds English only (no Cyrillic in its texts), each table
holds a key once, both tables hold the same keys, and every key the sources name is in both
tables. A key is named by a literal given to translate(), tr() or translated() (directly, or
through a constant of the same file:
`constexpr const char* kClose = "..."; translate(kClose)`), by a literal given to a variable or
member that holds the key of a text (titleKey, labelKey, messageKey, textKey, ...), by either literal of
a choice given to those calls (`translate(done ? "Saved" : "Not_saved")`), by every literal of a table
of keys whose name ends in TextKeys (`constexpr const char* kWeekdayTextKeys[] = {"Mon", ...};`: the
finite set of keys a text is picked from at run time), and by the rows of the status tables
(statusTableBuild: "CODE" names the key capitalizeCode("CODE"), "CODE=Key" names "Key"); the
plural lookup names key + ".one" and key + ".other".
Arguments: the src/ folder and the translations folder (the repository's by default)."""
import json
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "src"))
TABLES = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(HERE, "..", "..", "assets", "translations"))
SUFFIXES = (".cpp", ".h")
CYRILLIC = re.compile("[\u0400-\u04FF\u0500-\u052F]")

LITERAL = r'(?:QStringLiteral\(\s*|QString::fromUtf8\(\s*|QLatin1String\(\s*|u8)?"((?:[^"\\\n]|\\.)*)"'
CALL = re.compile(r"\b(translate|tr|translated|translatePlural|trPlural)\s*\(\s*" + LITERAL + r"\s*[,)]")
CALL_OF_NAME = re.compile(r"\b(translate|tr|translated|translatePlural|trPlural)\s*\(\s*([A-Za-z_]\w*)\s*[,)]")
KEY_VARIABLE = re.compile(r"\b\w*(?:[Tt]itle|[Ll]abel|[Mm]essage|[Ee]rror|[Tt]ext|[Hh]eading|[Hh]int|[Ss]uccess|[Cc]aption)Key"
                          r"\s*(?:=|\{|\()\s*" + LITERAL)
CHOICE = re.compile(r"\b(translate|tr|translated)\s*\(\s*(?:[^;\"()]|\([^;\"()]*\))*?\?\s*" + LITERAL +
                    r"\s*\)?\s*:\s*" + LITERAL + r"\s*\)?\s*[,)]")
KEY_TABLE = re.compile(r"\b\w*TextKeys\s*(?:\[[^\]]*\])?\s*=?\s*\{(.*?)\}\s*;", re.DOTALL)
CONSTANT = re.compile(r"\b([A-Za-z_]\w*)\s*(?:=|\{)\s*" + LITERAL + r"\s*\}?\s*;")
STATUS_TABLE = re.compile(r"\bstatusTableBuild\s*\(\s*\{(.*?)\}\s*\)", re.DOTALL)
PLURAL_CALLS = ("translatePlural", "trPlural")
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"', re.DOTALL)


def without_comments(text):
    """The text with comments blanked (strings kept), line breaks kept."""
    return COMMENT.sub(lambda m: m.group(0) if m.group(0).startswith('"') else re.sub(r"[^\n]", " ", m.group(0)),
                       text)


def capitalize_code(code):
    """capitalizeCode of core/store/status_tables.cpp."""
    if not code.strip():
        return code
    return " ".join(piece[:1].upper() + piece[1:].lower() if piece else piece for piece in code.split(" "))


def unescape(text):
    return text.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def keys_named(path, text):
    """[(key, "path:line")] of the translation keys the source text names."""
    code = without_comments(text)
    line = lambda index: f"{path}:{code.count(chr(10), 0, index) + 1}"
    found = []

    def add(key, index, call=""):
        key = unescape(key)
        if not key:  # an empty default names no text
            return
        if call in PLURAL_CALLS:
            found.extend([(key + ".one", line(index)), (key + ".other", line(index))])
        else:
            found.append((key, line(index)))

    for m in CALL.finditer(code):
        add(m.group(2), m.start(), m.group(1))
    for m in KEY_VARIABLE.finditer(code):
        add(m.group(1), m.start())
    for m in CHOICE.finditer(code):
        add(m.group(2), m.start())
        add(m.group(3), m.start())
    for m in KEY_TABLE.finditer(code):
        for literal in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', m.group(1)):
            add(literal.group(1), m.start(1) + literal.start())
    constants = {m.group(1): m.group(2) for m in CONSTANT.finditer(code)}
    for m in CALL_OF_NAME.finditer(code):
        if m.group(2) in constants:
            add(constants[m.group(2)], m.start(), m.group(1))
    for m in STATUS_TABLE.finditer(code):
        for literal in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', m.group(1)):
            text = unescape(literal.group(1))
            key = text.split("=", 1)[1] if "=" in text else capitalize_code(text)
            found.append((key, line(m.start(1) + literal.start())))
    return found


def read_table(name):
    with open(os.path.join(TABLES, name), encoding="utf-8") as f:
        return json.load(f)


def missing_keys(root, tables):
    """["path:line: key missing from table", ...] for the keys of the sources under root."""
    out = []
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                for key, place in keys_named(relative, f.read()):
                    for table_name, table in tables.items():
                        if key not in table:
                            out.append(f"{place}: \"{key}\" is missing from {table_name}")
    return sorted(set(out))


class TranslationTables(unittest.TestCase):
    def test_the_scan_finds_keys_in_each_form(self):
        cases = [
            ('translate("Save");', ["Save"]),
            ('auto t = translate(QStringLiteral("Patient_list"));', ["Patient_list"]),
            ('Translator::instance().tr("Cancel") + tr(u8"Битүүмж хаах")', ["Cancel", "Битүүмж хаах"]),
            ('o.titleKey = "Warnings"; QString messageKey{QStringLiteral("Saved")};', ["Warnings", "Saved"]),
            ('tableKey = "main_patient_table"; objectKey = "cityObject";', []),
            ('constexpr const char* kClose = "Close";\nstep.label = translate(kClose);', ["Close"]),
            ('translatePlural("Hour", n)', ["Hour.one", "Hour.other"]),
            ('translate(done ? "Saved" : QStringLiteral("Not_saved")); tr(a.b(c) ? "On" : "Off")',
             ["Saved", "Not_saved", "On", "Off"]),
            ('constexpr const char* kDayTextKeys[] = {"Mon",\n "Tue"};\n'
             'const std::pair<Kind, const char*> kKindTextKeys[]{{Kind::a, "A_kind"}, {Kind::b, "B_kind"}};',
             ["Mon", "Tue", "A_kind", "B_kind"]),
            ('const char* const kLocationKeys[] = {"aimagCity"};', []),
            ('statusTableBuild({"IN_PROGRESS", "cancel=Cancelled",\n "To invoice=To_invoice"})',
             ["In_progress", "Cancelled", "To_invoice"]),
            ('// translate("Gone")\n/* tr("Gone") */ translate(key); translate("A" + b); tr(name);', []),
        ]
        for text, keys in cases:
            with self.subTest(text=text):
                self.assertEqual([key for key, _ in keys_named("a.cpp", text)], keys)
        self.assertEqual(keys_named("a.cpp", 'int a;\n\ntranslate("Save");'), [("Save", "a.cpp:3")])

    def test_english_texts_are_english(self):
        english = read_table("en-US.json")
        cyrillic = [f"{key!r}: {text!r}" for key, text in english.items() if CYRILLIC.search(text)]
        self.assertEqual(cyrillic, [], "Mongolian text in en-US.json:\n" + "\n".join(cyrillic))

    def test_each_table_holds_a_key_once(self):
        # A key written twice is read as its last text: a merge that doubles a key hides the first.
        for name in ("en-US.json", "mn-MN.json"):
            with open(os.path.join(TABLES, name), encoding="utf-8") as f:
                keys = [key for key, _ in json.load(f, object_pairs_hook=lambda pairs: pairs)]
            doubled = sorted({key for key in keys if keys.count(key) > 1})
            with self.subTest(table=name):
                self.assertEqual(doubled, [], "keys written more than once")

    def test_both_tables_hold_the_same_keys(self):
        english, mongolian = read_table("en-US.json"), read_table("mn-MN.json")
        self.assertEqual(sorted(set(english) - set(mongolian)), [], "missing from mn-MN.json")
        self.assertEqual(sorted(set(mongolian) - set(english)), [], "missing from en-US.json")

    def test_every_key_of_the_sources_is_in_both_tables(self):
        self.assertTrue(os.path.isdir(SRC), SRC)
        tables = {"en-US.json": read_table("en-US.json"), "mn-MN.json": read_table("mn-MN.json")}
        missing = missing_keys(SRC, tables)
        self.assertEqual(missing, [], "\n" + "\n".join(missing))


if __name__ == "__main__":
    unittest.main()
