"""The hack's entry for the xscreensaver daemon's settings dialog, read as the
dialog reads it: one <screensaver> element naming the program, a label, the
arguments the dialog puts on the hack's command line, and a description of
plain text. The arguments must be ones the hack itself accepts.

    PYTHONPATH=tests/support python3 config_test.py --xml rosefall.xml --saver BIN
"""

import os
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

from rosefall_testing import case
from rosefall_testing.case import OPTIONS

# The elements the dialog understands inside <screensaver>; anything else it
# would ignore, so it is a mistake here.
KNOWN = {"command", "boolean", "number", "select", "string", "file", "hgroup", "vgroup", "video",
         "xscreensaver-updater", "xscreensaver-image", "xscreensaver-text", "_description"}

class SettingsEntry(unittest.TestCase):
    def setUp(self):
        with open(OPTIONS.xml, "rb") as source:
            self.raw = source.read()
        self.root = ElementTree.fromstring(self.raw)

    def test_names_the_program_and_labels_it(self):
        self.assertEqual(self.root.tag, "screensaver")
        self.assertEqual(self.root.get("name"), os.path.basename(OPTIONS.saver))
        self.assertEqual(self.root.get("_label"), "Rosefall")
        self.assertTrue(self.raw.startswith(b'<?xml version="1.0" encoding="ISO-8859-1"?>'))
        self.raw.decode("ascii")  # the same bytes in either encoding

    def test_holds_only_what_the_dialog_reads(self):
        unknown = [child.tag for child in self.root if child.tag not in KNOWN]
        self.assertEqual(unknown, [])
        descriptions = self.root.findall("_description")
        self.assertEqual(len(descriptions), 1)
        self.assertEqual(list(descriptions[0]), [], "the description is plain text")
        text = descriptions[0].text.strip()
        self.assertIn("red rose", text)
        self.assertIn("white drops", text)

    def test_its_arguments_are_the_hacks_own(self):
        args = [command.get("arg") for command in self.root.findall("command")]
        self.assertEqual(args, ["--root"])
        # Without a display the hack gets as far as opening it: past its
        # arguments, which it would have refused first.
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "XSCREENSAVER_WINDOW")}
        done = subprocess.run([OPTIONS.saver, *args], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "")
        self.assertRegex(done.stderr, r"^rosefall[-a-z]*: no display: DISPLAY is not set\n$")


if __name__ == "__main__":
    case.main("--xml", "--saver")
