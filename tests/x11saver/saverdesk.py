"""What the screen-saver hack's end-to-end tests run it on: a private Xvfb
server, and either the real xscreensaver daemon or a window of the test's own
making (parent_window) that stands for the daemon's or a settings preview's.

The daemon will not launch hacks as root, so it runs as the unprivileged user
nobody, in a private home of that user's whose .xscreensaver lists only this
hack (mode: one), with a copy of the hack that nobody can run, found on PATH as
the daemon finds its installed hacks. The server takes any local client (-ac),
so nobody's daemon and the root test reach it alike. The test process becomes
the subreaper of what it starts, so that a hack the daemon's worker leaves
behind when it exits comes back to the test, which collects its exit status.

The test files are run by ctest as
    python3 test_x.py --saver BIN --parent BIN --face BIN --assets DIR --rosefall BIN TestCase.test_name
"""

import argparse
import ctypes
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402
from xsession import Image, wait_until  # noqa: E402

SCREEN = (1280, 800)
START_DEADLINE = 10.0  # s: a server or the daemon coming up
SHOW_DEADLINE = 2.0  # s: from activation to both pictures and moving drops
GONE_DEADLINE = 1.0  # s: the hack ending once its window or display has gone
SIGNAL_DEADLINE = 0.1  # s: the hack ending on SIGTERM or SIGINT
USER = "nobody"
PR_SET_CHILD_SUBREAPER = 36

BLUE = (0, 0, 64)  # parent_window's own background, wherever the hack has not drawn

# name, GIF, place at 96 dpi (twips / 15), as the main program's tests have them.
PANELS = [
    ("Picture1", "picture1.gif", (32, 368, 177, 209)),
    ("Picture2", "picture2.gif", (216, 432, 297, 129)),
]

PATHS = argparse.Namespace(saver=None, parent=None)

XSCREENSAVER_SETTINGS = """\
mode: one
selected: 0
timeout: 1:00:00
cycle: 0
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
grabDesktopImages: False
programs: {command} \\n\\

"""


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def process_state(pid):
    """The state letter of a process, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def alive(pid):
    return process_state(pid) not in (None, "Z", "X")


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def catches_sigterm(pid):
    """Whether the process has a handler for SIGTERM; none once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            caught = next(int(line.split()[1], 16) for line in status if line.startswith("SigCgt:"))
    except (FileNotFoundError, StopIteration):
        return None
    return bool(caught & (1 << (signal.SIGTERM - 1)))


def start_server(size, processes):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24", "-ac",
         "+extension", "RANDR", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(server)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise AssertionError("Xvfb did not start")
    return server, f":{number}"


class Screen:
    """One server, the hack's copy in a home of nobody's, and what runs on it."""

    def __init__(self, test, size=SCREEN):
        become_subreaper()
        self.test = test
        self.size = size
        self.processes = []
        self.reaped = {}  # pid: wait status of hacks collected here
        test.addCleanup(self.stop_all)
        self.home = tempfile.mkdtemp(prefix="rosefall-saver-")
        test.addCleanup(shutil.rmtree, self.home, True)
        self.bin = os.path.join(self.home, "bin")
        os.mkdir(self.bin)
        self.hack = os.path.join(self.bin, os.path.basename(PATHS.saver))
        shutil.copy(PATHS.saver, self.hack)
        user = pwd.getpwnam(USER)
        for path in (self.home, self.bin, self.hack):
            os.chown(path, user.pw_uid, user.pw_gid)
            os.chmod(path, 0o755)
        self.server, self.display = start_server(size, self.processes)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        self.env.pop("XSCREENSAVER_WINDOW", None)

    # --- processes ---------------------------------------------------------

    def spawn(self, argv, env=None, **kwargs):
        process = subprocess.Popen(argv, env=env or self.env, stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                                   **kwargs)
        self.processes.append(process)
        return process

    def stop_all(self):
        for pid in self.hack_pids():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                continue  # it ended meanwhile
            self.reap(pid, timeout=2)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                if stream:
                    stream.close()

    def hack_pids(self):
        """The running copies of this test's own copy of the hack."""
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                exe = os.readlink(f"/proc/{entry}/exe")
            except OSError:
                continue
            if exe == self.hack and alive(int(entry)):
                pids.append(int(entry))
        return pids

    def reap(self, pid, timeout):
        """Waits for the hack to go; returns its wait status when it came back
        to this process, None when its own parent collected it."""
        def gone():
            if pid not in self.reaped:
                try:
                    done, status = os.waitpid(pid, os.WNOHANG)
                    if done == pid:
                        self.reaped[pid] = status
                except ChildProcessError:
                    pass
            return pid in self.reaped or not alive(pid)
        wait_until(gone, timeout, f"the hack (pid {pid}) to end")
        return self.reaped.get(pid)

    def run(self, argv, check=True, user=None):
        """Runs an X tool on this display, as root or as nobody; returns its output."""
        if user:
            argv = ["runuser", "-u", user, "--", "env", f"HOME={self.home}", f"DISPLAY={self.display}", *argv]
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=START_DEADLINE)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv} failed: {done.stderr.strip()}")
        return done.stdout

    # --- the daemon --------------------------------------------------------

    def start_daemon(self, command=None):
        """The daemon as nobody, with only this hack in its list."""
        command = command or f"{os.path.basename(self.hack)} --root"
        settings = os.path.join(self.home, ".xscreensaver")
        with open(settings, "w") as out:
            out.write(XSCREENSAVER_SETTINGS.format(command=command))
        user = pwd.getpwnam(USER)
        os.chown(settings, user.pw_uid, user.pw_gid)
        self.daemon_log = open(os.path.join(self.home, "daemon.log"), "w+")
        self.test.addCleanup(self.daemon_log.close)
        self.daemon = self.spawn(
            ["runuser", "-u", USER, "--", "env", "-i", f"HOME={self.home}", f"DISPLAY={self.display}",
             f"PATH={self.bin}:/usr/bin:/bin", "xscreensaver", "-no-splash", "-verbose"],
            stdout=self.daemon_log, stderr=subprocess.STDOUT)
        wait_until(lambda: self.daemon.poll() is not None or self.command("-version", check=False),
                   START_DEADLINE, "the daemon")
        self.test.assertIsNone(self.daemon.poll(), f"the daemon ended: {self.log()}")

    def command(self, verb, check=True):
        """xscreensaver-command VERB; its output, or None when it failed."""
        argv = ["runuser", "-u", USER, "--", "env", f"HOME={self.home}", f"DISPLAY={self.display}",
                "xscreensaver-command", verb]
        done = subprocess.run(argv, capture_output=True, text=True, timeout=START_DEADLINE)
        if done.returncode != 0:
            if check:
                raise AssertionError(f"xscreensaver-command {verb}: {done.stderr.strip()}")
            return None
        return done.stdout + done.stderr

    def log(self):
        self.daemon_log.flush()
        self.daemon_log.seek(0)
        return self.daemon_log.read()

    def activate(self):
        """Blanks the screen; returns the one hack the daemon started."""
        self.command("-activate")
        pids = wait_until(self.hack_pids, SHOW_DEADLINE, "the daemon to launch the hack")
        self.test.assertEqual(len(pids), 1, f"hacks running: {pids}")
        return pids[0]

    def deactivate(self, pid):
        """Unblanks the screen; returns the hack's wait status if it came back here.

        The daemon unblanks by sending its worker (the hack's parent) SIGTERM;
        the worker's handler, which undoes itself as it starts, talks to the
        server, then stops the hack and exits. Now and then (once in one or two
        hundred, with or without load, under Debian's own hacks as well) that
        handler hangs waiting for a reply from the server before it has touched
        the hack, which then draws on in the worker's window. That is the
        daemon's fault, not the hack's: the test notes it, ends the wedged worker as the system would end any hung
        process, and holds the hack to the other way the daemon ends hacks, its
        window destroyed."""
        worker = parent_of(pid)
        self.test.assertTrue(catches_sigterm(worker), "the daemon's worker has no SIGTERM handler")
        self.command("-deactivate")
        try:
            return self.reap(pid, GONE_DEADLINE + 1)
        except xsession.WaitTimeout:
            if not (alive(pid) and catches_sigterm(worker) is False):
                raise
        print(f"the daemon's worker (pid {worker}) hung in its SIGTERM handler: ended", file=sys.stderr)
        os.kill(worker, signal.SIGKILL)
        return self.reap(pid, GONE_DEADLINE)

    # --- a window of the test's own ------------------------------------------

    def parent_window(self, width, height, backing=False):
        """A window made by another program; returns (its process, its id)."""
        argv = [PATHS.parent, str(width), str(height), *(["backing"] if backing else [])]
        process = self.spawn(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        window = process.stdout.readline().strip()
        self.test.assertTrue(window.startswith("0x"), f"parent_window said {window!r}")
        return process, window

    @staticmethod
    def tell(parent, line):
        parent.stdin.write(line + "\n")
        parent.stdin.flush()
        return parent.stdout.readline().strip()

    def start_hack(self, args, env_window=None):
        """The hack run straight, as a settings dialog's preview runs it."""
        env = dict(self.env)
        if env_window:
            env["XSCREENSAVER_WINDOW"] = env_window
        return self.spawn([self.hack, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    # --- the screen ----------------------------------------------------------

    def screenshot(self, window="-root"):
        """The screen, or what one window holds (its backing store when covered)."""
        where = ["-root"] if window == "-root" else ["-id", window]
        dump = subprocess.run(["xwd", *where, "-silent", "-display", self.display],
                              capture_output=True, timeout=START_DEADLINE, check=True).stdout
        return Image.from_xwd(dump)


def panel_faces():
    """What each panel shows at 96 dpi: (name, place, image)."""
    return [(name, place, xsession.face(gif, place[2], place[3])) for name, gif, place in PANELS]


def visible(place, area):
    """The part of a panel's place inside the area, (x, y, w, h), or None."""
    x0, y0 = max(place[0], area[0]), max(place[1], area[1])
    x1 = min(place[0] + place[2], area[0] + area[2])
    y1 = min(place[1] + place[3], area[1] + area[3])
    return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None


def shown_parts(size):
    """Each panel's part inside a window of the size, in the window's pixels."""
    return [part for _, _, place in PANELS if (part := visible(place, (0, 0, *size)))]


def scene_problems(shot, area, faces):
    """What is wrong with the scene drawn into the area of the screen (the
    window's place): a panel not shown pixel-exact where it is inside the
    window, and any pixel outside the panels that is neither the black surface
    nor a white drop."""
    problems = []
    surface = shot.crop(*area)
    for name, place, expected in faces:
        part = visible(place, (0, 0, area[2], area[3]))
        if part is None:
            continue
        x, y, width, height = part
        wanted = expected.crop(x - place[0], y - place[1], width, height)
        if surface.crop(x, y, width, height).rgb != wanted.rgb:
            problems.append(f"{name} differs in {part}")
    for px, py in xsession.lit_pixels(surface, shown_parts(area[2:])):
        if surface.pixel(px, py) != xsession.WHITE:
            problems.append(f"{surface.pixel(px, py)} at {(px, py)} in the window")
            break
    return problems


def drops(shot, area, within=None):
    """The white pixels of the window outside the panels, in the window's pixels,
    only those inside `within` if it is given."""
    lit = xsession.lit_pixels(shot.crop(*area), shown_parts(area[2:]))
    if within:
        lit = {p for p in lit if xsession.inside(within, *p)}
    return lit


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--parent", required=True)
    parser.add_argument("--face", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--rosefall", required=True)
    known, rest = parser.parse_known_args()
    PATHS.saver, PATHS.parent = known.saver, known.parent
    xsession.PATHS.rosefall, xsession.PATHS.face, xsession.PATHS.assets = known.rosefall, known.face, known.assets
    unittest.main(module="__main__", argv=[sys.argv[0], "-v", *rest])
