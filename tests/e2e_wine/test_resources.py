#!/usr/bin/python3
"""The program file: its version record, its icon of three images, its manifest,
and no DLL beyond Windows' own.

    test_resources.py --exe rosefall.exe --objdump OBJDUMP --version 1.0.0.0
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

FIXED_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)
ICON_IMAGES = [
    "--width=32 --height=32 --bit-depth=1 --palette-size=2",
    "--width=32 --height=32 --bit-depth=4 --palette-size=16",
    "--width=16 --height=16 --bit-depth=4 --palette-size=16",
]
# DLLs every Windows has; anything else would have to ship beside the program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "advapi32.dll",
               "msvcrt.dll", "shell32.dll", "windowscodecs.dll", "winmm.dll"}

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def resource(exe, kind, name):
    return subprocess.run(["wrestool", "-x", "--raw", "--type=%s" % kind, "--name=%s" % name, exe],
                          capture_output=True, check=True).stdout


def check_version(exe, version):
    data = resource(exe, 16, 1)
    at = data.find(FIXED_INFO_SIGNATURE)
    expect(at >= 0, "no fixed version information")
    if at < 0:
        return
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", data, at)
    parts = [int(p) for p in version.split(".")]
    want_ms, want_ls = (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]
    expect((file_ms, file_ls) == (want_ms, want_ls), "FILEVERSION is not %s" % version)
    expect((product_ms, product_ls) == (want_ms, want_ls), "PRODUCTVERSION is not %s" % version)
    text = data.decode("utf-16-le", errors="replace")
    expect("040904B0" in text, "no StringFileInfo block 040904B0")
    expect(version in text, "the version strings do not say %s" % version)
    translation = "Translation".encode("utf-16-le")
    at = data.find(translation)
    expect(at >= 0, "no Translation value")
    value = data[at + len(translation):]
    value = value[value.find(b"\x09\x04"):][:4]  # after the name's terminator and padding
    expect(value == struct.pack("<HH", 0x0409, 0x04B0), "Translation is not 0x0409, 0x04B0")


def check_icon(exe):
    with tempfile.TemporaryDirectory() as folder:
        ico = os.path.join(folder, "icon.ico")
        subprocess.run(["wrestool", "-x", "--type=group_icon", "--output=" + ico, exe], check=True)
        listing = subprocess.run(["icotool", "-l", ico], capture_output=True, text=True, check=True).stdout
    lines = listing.strip().splitlines()
    expect(len(lines) == 3, "the icon has %d images, not 3" % len(lines))
    for want in ICON_IMAGES:
        expect(any(want in line for line in lines), "no icon image with %s" % want)


def check_manifest(exe):
    text = resource(exe, 24, 1).decode("utf-8")
    expect(re.search(r'<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>',
                     text), "the manifest is not per-monitor dpi aware")
    expect("PerMonitorV2" in text, "the manifest does not ask for PerMonitorV2")


def check_imports(exe, objdump):
    dump = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
    expect(dlls, "no imports found")
    expect(dlls <= SYSTEM_DLLS, "needs DLLs beyond Windows' own: %s" % sorted(dlls - SYSTEM_DLLS))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    check_version(args.exe, args.version)
    check_icon(args.exe)
    check_manifest(args.exe)
    check_imports(args.exe, args.objdump)
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
