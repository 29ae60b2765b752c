"""The program reads no command line, no environment and no file of its own, and
writes nothing: odd arguments, an odd environment and a read-only, empty
working directory change nothing it does. Each run is traced (strace, file and
descriptor calls) and must open nothing for writing but /dev files, open for
reading only the loader's libraries and what XCB and its cursor library read themselves,
change no file, and leave its HOME and working directory as they were.

When run as root, the program runs as nobody, so that read-only means read-only.
"""
from __future__ import annotations

import os
import pwd
import re
import shutil
import tempfile

import faultcase
from faultcase import FaultCase, main, slack

NOBODY = 65534

# (case, extra arguments, environment changes; None removes a variable)
CASES = [
    ("nothing odd", (), {}),
    ("--help", ("--help",), {}),
    ("-x", ("-x",), {}),
    ("a 10 KB argument", ("a" * 10240,), {}),
    ("a path", ("/etc/passwd",), {}),
    ("several", ("--version", "-", "--", "file.txt", ""), {}),
    ("bogus locale", (), {"LANG": "xx_YY.bogus", "LC_ALL": "xx_YY.bogus"}),
    ("no HOME", (), {"HOME": "/nonexistent"}),
    ("HOME unset", (), {"HOME": None}),
    ("random variables", (), {"QZX_RANDOM": "1", "ZZ_ODD": "=;$(x)\n", "YQ_LONG": "b" * 10240}),
    ("everything at once", ("--help", "-x", "c" * 10240, "/etc/passwd"),
     {"LANG": "xx_YY.bogus", "LC_ALL": "xx_YY.bogus", "QZX_RANDOM": "2", "HOME": "/nonexistent"}),
]

# Opening these for writing is harmless: no file changes.
PSEUDO_FILES = ("/dev/",)
# What may be opened for reading: the loader and its libraries, and what XCB
# and its cursor library look for themselves (the authority file, cursor themes
# on their standard path, locale data). {home} is the program's HOME.
READABLE = (
    "/etc/ld.so.cache", "/etc/ld.so.preload", "/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/", "/usr/local/lib/",
    "/usr/share/X11/", "/usr/share/icons/", "/usr/share/pixmaps/", "/etc/X11/", "/usr/share/locale/",
    "/usr/X11R6/lib/X11/icons/", "{home}/.Xauthority", "{home}/.Xdefaults", "{home}/.icons/",
    "{home}/.local/share/icons/", "/dev/",
)
# Without HOME, the home directory is found in the user database.
READABLE_WITHOUT_HOME = ("/etc/nsswitch.conf", "/etc/passwd")
# The sanitizer runtime reads the process's own maps and the like.
READABLE_SANITIZED = ("/proc/", "/sys/")

MUTATING = ("mkdir", "mkdirat", "unlink", "unlinkat", "rmdir", "rename", "renameat", "renameat2", "link",
            "linkat", "symlink", "symlinkat", "chmod", "fchmodat", "chown", "fchownat", "lchown", "truncate",
            "ftruncate", "utime", "utimes", "utimensat", "futimesat", "mknod", "mknodat", "creat")
OPEN = re.compile(r'^\d+\s+(open|openat|openat2)\((?:AT_FDCWD|\d+)?,?\s*"((?:[^"\\]|\\.)*)",\s*([A-Z_|]+)')
CALL = re.compile(r"^\d+\s+([a-z0-9_]+)\(")


def snapshot(root: str) -> dict:
    """Every path under root with its kind, size and modification time."""
    found = {}
    for directory, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(directory, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    st = os.lstat(root)
    found["."] = (st.st_mode, st.st_mtime_ns)
    return found


class NothingReadNothingWritten(FaultCase):
    maxDiff = None

    def test_odd_arguments_and_environment_change_nothing(self):
        self.run_cases(CASES, self.check_isolated)

    def check_isolated(self, arguments, changes):
        desktop = self.desktop()
        workspace = tempfile.mkdtemp(prefix="rosefall-isolation-")
        self.addCleanup(shutil.rmtree, workspace, True)
        cwd, home, logs = (os.path.join(workspace, name) for name in ("cwd", "home", "logs"))
        for directory in (cwd, home, logs):
            os.mkdir(directory)
        as_nobody = os.geteuid() == 0
        if as_nobody:
            os.chmod(workspace, 0o755)
            os.chown(logs, NOBODY, NOBODY)
        for directory in (cwd, home):
            os.chmod(directory, 0o555)  # read-only and empty
        log = os.path.join(logs, "trace")

        env = {"PATH": "/usr/bin:/bin", "HOME": home}
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        if faultcase.sanitized():
            # The leak check stops the process with ptrace, which strace holds.
            env["ASAN_OPTIONS"] = "detect_leaks=0"

        def drop_privileges():
            if as_nobody:
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)

        before = {cwd: snapshot(cwd), home: snapshot(home)}
        program = self.program(desktop, cwd=cwd, args=arguments, env=env, preexec=drop_privileges,
                               wrapper=("strace", "-f", "-qq", "-e", "trace=%file,%desc", "-o", log))
        program.wait_window(slack(30))
        self.assert_covers_screen(desktop, program)
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program, deadline=5)
        self.assertEqual((program.stdout(), program.stderr()), (b"", b""), "the program said something")

        for directory, was in before.items():
            self.assertEqual(snapshot(directory), was, f"the program changed {directory}")
        with open(log, errors="replace") as f:
            trace = f.read().splitlines()
        if "HOME" in env:
            self.check_trace(trace, env["HOME"], ())
        else:
            user_home = pwd.getpwuid(NOBODY if as_nobody else os.geteuid()).pw_dir
            self.check_trace(trace, user_home, READABLE_WITHOUT_HOME)

    def check_trace(self, trace, home, also_readable):
        readable = [p.format(home=home) for p in READABLE] + list(also_readable)
        if faultcase.sanitized():
            readable += READABLE_SANITIZED
        written, unexpected, mutations = [], [], []
        for line in trace:
            call = CALL.match(line)
            if not call:
                continue
            if call.group(1) in MUTATING:
                mutations.append(line)
                continue
            opened = OPEN.match(line)
            if not opened:
                continue
            path, flags = opened.group(2), set(opened.group(3).split("|"))
            if flags & {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"}:
                if not path.startswith(PSEUDO_FILES):
                    written.append(line)
            elif not path.startswith(tuple(readable)):
                unexpected.append(line)
        self.assertTrue(any(OPEN.match(line) for line in trace), "the trace shows no open at all")
        self.assertEqual(written, [], "files opened for writing")
        self.assertEqual(mutations, [], "calls that change files")
        self.assertEqual(unexpected, [], "files read that neither the loader nor the X libraries asked for")


if __name__ == "__main__":
    main()
