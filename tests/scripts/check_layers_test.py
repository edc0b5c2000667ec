#!/usr/bin/env python3
"""scripts/check-layers over small planted trees: what it lets through and what it names."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layers")

USES = """core/base:
core/net: core/base
core/app: core/net
core/orders: core/app
core/reception: core/orders
core/lab: core/app core/reception
core/erp: core/net
ui/common: core/lab
"""


def run(files, uses=USES):
    """(exit code, printed lines) of the script over a tree of {path: text}."""
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        tree = {"core/base/json.h": "", "core/net/call.h": '#include "core/base/json.h"\n',
                "core/app/router.h": "", "core/orders/order.h": "", "core/reception/visit.h": "",
                "core/lab/tube.h": "", "core/erp/erp_reply.h": "", "ui/common/toast.h": ""}
        tree.update(files)
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as out:
                out.write(text)
        uses_file = os.path.join(root, "layer-uses.txt")
        with open(uses_file, "w", encoding="utf-8") as out:
            out.write(uses)
        done = subprocess.run([sys.executable, SCRIPT, src, "--uses", uses_file], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_includes_the_order_and_the_uses_allow_pass(self):
        for name, files in [
            ("own folder", {"core/lab/tube.cpp": '#include "core/lab/tube.h"\n'}),
            ("an earlier layer it uses", {"core/lab/tube.cpp": '#include "core/net/call.h"\n'}),
            ("an area used through another", {"core/lab/tube.cpp": '#include "core/orders/order.h"\n'}),
            ("a system header", {"core/lab/tube.cpp": '#include "QString"\n#include <vector>\n'}),
        ]:
            with self.subTest(name):
                self.assertEqual(run(files), (0, []))

    def test_a_planted_include_fails_with_the_file_line_and_the_reason(self):
        cases = [
            ("a later layer", {"core/lab/tube.cpp": '\n#include "ui/common/toast.h"\n'},
             "core/lab/tube.cpp:2: core/lab must not include ui/common/toast.h (a later layer)"),
            ("an area of the same rank it does not use", {"core/erp/erp_reply.cpp": '#include "core/lab/tube.h"\n'},
             "core/erp/erp_reply.cpp:1: core/erp must not include core/lab/tube.h: its library does not use "
             "core/lab (the USES of core/erp in src/core/CMakeLists.txt)"),
            ("an earlier layer it does not use", {"core/erp/erp_reply.cpp": '#include "core/app/router.h"\n'},
             "core/erp/erp_reply.cpp:1: core/erp must not include core/app/router.h: its library does not use "
             "core/app (the USES of core/erp in src/core/CMakeLists.txt)"),
        ]
        for name, files, message in cases:
            with self.subTest(name):
                self.assertEqual(run(files), (1, [message]))

    def test_lookup_passes_on_none_of_the_areas_it_calls(self):
        uses = USES + "core/lookup: core/lab core/erp\nui/frame: ui/common core/lookup\n"
        files = {"core/lookup/search.h": '#include "core/lab/tube.h"\n', "ui/frame/header.h": ""}
        with self.subTest("lookup's own header"):
            self.assertEqual(run({**files, "ui/frame/header.cpp": '#include "core/lookup/search.h"\n'}, uses), (0, []))
        with self.subTest("an area it declares through another use"):
            self.assertEqual(run({**files, "ui/frame/header.cpp": '#include "core/lab/tube.h"\n'}, uses), (0, []))
        with self.subTest("an area reached only through lookup"):
            self.assertEqual(
                run({**files, "ui/frame/header.cpp": '#include "core/erp/erp_reply.h"\n'}, uses),
                (1, ["ui/frame/header.cpp:1: ui/frame must not include core/erp/erp_reply.h: its library does not use "
                     "core/erp (the USES of ui/frame in src/ui/CMakeLists.txt) (core/lookup does not pass on its uses)"]))

    def test_a_cycle_between_areas_is_named_even_when_both_declare_it(self):
        uses = USES + "core/orders: core/app core/lab\n"
        code, lines = run({"core/orders/order.cpp": '#include "core/lab/tube.h"\n',
                           "core/lab/tube.cpp": '#include "core/orders/order.h"\n'}, uses)
        self.assertEqual(code, 1)
        self.assertTrue(lines[0].startswith("include cycle between folders: core/lab -> core/orders -> core/lab"),
                        lines)


if __name__ == "__main__":
    unittest.main()
