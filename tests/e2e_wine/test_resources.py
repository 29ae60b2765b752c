#!/usr/bin/python3
"""The program file: its version record, its icon of three images, its manifest,
and no DLL beyond Windows' own.

    test_resources.py --exe rosefall.exe --objdump OBJDUMP --version 1.0.0.0
"""

import os
import re
import struct
import subprocess
import tempfile

from rosefall_testing.case import OPTIONS, DesktopCase, main

FIXED_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)
ICON_IMAGES = [
    "--width=32 --height=32 --bit-depth=1 --palette-size=2",
    "--width=32 --height=32 --bit-depth=4 --palette-size=16",
    "--width=16 --height=16 --bit-depth=4 --palette-size=16",
]
# DLLs every Windows has; anything else would have to ship beside the program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "advapi32.dll",
               "msvcrt.dll", "shell32.dll", "windowscodecs.dll", "winmm.dll"}


def resource(exe, kind, name):
    return subprocess.run(["wrestool", "-x", "--raw", "--type=%s" % kind, "--name=%s" % name, exe],
                          capture_output=True, check=True).stdout


class Resources(DesktopCase):
    def test_version_record(self):
        version = OPTIONS.version
        data = resource(OPTIONS.exe, 16, 1)
        at = data.find(FIXED_INFO_SIGNATURE)
        self.assertGreaterEqual(at, 0, "no fixed version information")
        _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", data, at)
        parts = [int(p) for p in version.split(".")]
        want_ms, want_ls = (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]
        self.assertEqual((file_ms, file_ls), (want_ms, want_ls), "FILEVERSION is not %s" % version)
        self.assertEqual((product_ms, product_ls), (want_ms, want_ls), "PRODUCTVERSION is not %s" % version)
        text = data.decode("utf-16-le", errors="replace")
        self.assertIn("040904B0", text, "no StringFileInfo block 040904B0")
        self.assertIn(version, text, "the version strings do not say %s" % version)
        translation = "Translation".encode("utf-16-le")
        at = data.find(translation)
        self.assertGreaterEqual(at, 0, "no Translation value")
        value = data[at + len(translation):]
        value = value[value.find(b"\x09\x04"):][:4]  # after the name's terminator and padding
        self.assertEqual(value, struct.pack("<HH", 0x0409, 0x04B0), "Translation is not 0x0409, 0x04B0")

    def test_icon_of_three_images(self):
        with tempfile.TemporaryDirectory() as folder:
            ico = os.path.join(folder, "icon.ico")
            subprocess.run(["wrestool", "-x", "--type=group_icon", "--output=" + ico, OPTIONS.exe], check=True)
            listing = subprocess.run(["icotool", "-l", ico], capture_output=True, text=True, check=True).stdout
        lines = listing.strip().splitlines()
        self.assertEqual(len(lines), 3, "the icon has %d images, not 3" % len(lines))
        for want in ICON_IMAGES:
            self.assertTrue(any(want in line for line in lines), "no icon image with %s" % want)

    def test_manifest_per_monitor_dpi_aware(self):
        text = resource(OPTIONS.exe, 24, 1).decode("utf-8")
        self.assertRegex(text, r'<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm'
                               r"</dpiAware>", "the manifest is not per-monitor dpi aware")
        self.assertIn("PerMonitorV2", text, "the manifest does not ask for PerMonitorV2")

    def test_no_dll_beyond_windows_own(self):
        dump = subprocess.run([OPTIONS.objdump, "-p", OPTIONS.exe], capture_output=True, text=True, check=True).stdout
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, SYSTEM_DLLS, "needs DLLs beyond Windows' own: %s" % sorted(dlls - SYSTEM_DLLS))


if __name__ == "__main__":
    main("--exe", "--objdump", "--version")
