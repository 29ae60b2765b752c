#!/usr/bin/python3
"""The Windows installer under Wine: msiexec /i puts rosefall.exe under Program
Files with a Start-menu shortcut to it, rosefall.scr in the system folder, the
icon and an uninstall entry for version VERSION; msiexec /x takes every one of
them away again, leaving no file and no key that names the product.

    msi_test.py BUILD_DIR VERSION WINE
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def run(command, env=None):
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("FAIL: %s ended with %d: %s" % (" ".join(command), result.returncode, result.stderr.strip()))
    return result.stdout


def packed(guid):
    """A GUID as the Windows Installer writes it in its registry keys."""
    digits = guid.strip("{}").replace("-", "")
    swapped = "".join(digits[i + 1] + digits[i] for i in range(16, 32, 2))
    return (digits[7::-1] + digits[11:7:-1] + digits[15:11:-1] + swapped).upper()


def codes(msi):
    """The product's own codes: product, upgrade and components, each as written and packed."""
    found = re.findall(r"\{[0-9A-F-]{36}\}", run(["msiinfo", "export", msi, "Property"]) +
                       run(["msiinfo", "export", msi, "Component"]), re.I)
    return {c.upper() for c in found} | {packed(c) for c in found}


class Prefix:
    """A Wine prefix of the test's own, so that installing changes no other test's.
    Wine's menu builder stays off: it would copy the shortcut into the desktop's
    menus outside the prefix, in the home of whoever runs the test."""

    def __init__(self, wine, folder):
        self.wine = wine
        self.path = os.path.join(folder, "prefix")
        server = os.path.join(os.path.dirname(wine), "wineserver")
        self.server = server if os.path.exists(server) else shutil.which("wineserver")
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env.pop("DISPLAY", None)  # msiexec /qn shows nothing
        self.wine_run(["wineboot", "-i"])

    def wine_run(self, command):
        status = subprocess.run([self.wine] + command, env=self.env, capture_output=True).returncode
        # The registry reaches its files only once the server has ended.
        subprocess.run([self.server, "-w"], env=self.env)
        return status

    def drive(self, *path):
        return os.path.join(self.path, "drive_c", *path)

    def files(self):
        found = set()
        for folder, _, names in os.walk(self.drive()):
            found.update(os.path.relpath(os.path.join(folder, n), self.drive()) for n in names)
        return found

    def registry(self):
        """Every key of the machine's and the user's registry, with its values' text."""
        keys = {}
        for name in ("system.reg", "user.reg"):
            key = None
            with open(os.path.join(self.path, name), encoding="utf-8", errors="replace") as text:
                for line in text:
                    if line.startswith("["):
                        key = line[1:line.rindex("]")].replace("\\\\", "\\")
                        keys[key] = ""
                    elif key is not None:
                        keys[key] += line
        return keys

    def shortcuts(self):
        return sorted(f for f in self.files() if f.lower().endswith(os.path.join("programs", "rosefall.lnk")))


def naming(keys, product_codes):
    """The keys whose name or values name the product."""
    def names(text):
        upper = text.upper()
        return "ROSEFALL" in upper or any(code in upper for code in product_codes)
    return sorted(k for k, values in keys.items() if names(k) or names(values))


def same_file(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def main():
    build, version, wine = sys.argv[1:4]
    msi = os.path.join(build, "rosefall-%s-windows-x64.msi" % version)
    run(["cmake", "--build", build, "--target", "msi"])
    expect(os.path.exists(msi), "no %s" % msi)
    product_codes = codes(msi)
    properties = run(["msiinfo", "export", msi, "Property"])
    expect(re.search(r"^ProductVersion\t%s\r?$" % re.escape(version), properties, re.M), "not version " + version)

    folder = tempfile.mkdtemp(prefix="rosefall-msi-")
    try:
        prefix = Prefix(wine, folder)
        files_before, keys_before = prefix.files(), prefix.registry()
        expect(not naming(keys_before, product_codes), "the fresh prefix already names rosefall")

        expect(prefix.wine_run(["msiexec", "/i", msi, "/qn"]) == 0, "msiexec /i failed")
        exe = prefix.drive("Program Files", "rosefall", "rosefall.exe")
        scr = prefix.drive("windows", "system32", "rosefall.scr")
        expect(os.path.exists(exe) and same_file(exe, os.path.join(build, "scene", "rosefall.exe")),
               "rosefall.exe is not under Program Files as built")
        expect(os.path.exists(scr) and same_file(scr, os.path.join(build, "scene", "rosefall.scr")),
               "rosefall.scr is not in the system folder as built")
        links = prefix.shortcuts()
        expect(len(links) == 1, "Start-menu shortcuts: %s" % links)
        for link in links:
            with open(prefix.drive(link), "rb") as data:
                expect(b"C:\\Program Files\\rosefall\\rosefall.exe" in data.read(), "the shortcut leads elsewhere")
        icons = [f for f in prefix.files() if f.lower().endswith("rosefall.ico")]
        expect(len(icons) == 1 and same_file(prefix.drive(icons[0]), os.path.join(build, "host", "win32",
                                                                                   "rosefall.ico")),
               "the product's icon: %s" % icons)
        entries = {k: v for k, v in prefix.registry().items()
                   if re.search(r"\\CurrentVersion\\Uninstall\\\{", k) and '"DisplayName"="rosefall"' in v}
        expect(len(entries) == 1, "uninstall entries for rosefall: %s" % sorted(entries))
        for values in entries.values():
            expect('"DisplayVersion"="%s"' % version in values, "the uninstall entry is not for " + version)

        expect(prefix.wine_run(["msiexec", "/x", msi, "/qn"]) == 0, "msiexec /x failed")
        left = sorted(prefix.files() - files_before)
        expect(not left, "files left behind: %s" % left)
        keys_after = prefix.registry()
        expect(not naming(keys_after, product_codes), "keys left that name rosefall: %s" %
               naming(keys_after, product_codes))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("all Windows installer checks pass")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
