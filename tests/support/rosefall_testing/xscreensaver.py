"""The real xscreensaver daemon on a Display, with the screen-saver hack as its
only hack, for the hack's tests and its benchmark.

The daemon will not launch hacks as root, so it runs as the unprivileged user
nobody, in a private home of that user's whose .xscreensaver lists only this
hack (mode: one), with a copy of the hack that nobody can run, found on PATH as
the daemon finds its installed hacks; the display must take any local client
(Display(open_access=True)). The test process becomes the subreaper of what it
starts, so that a hack the daemon's worker leaves behind when it exits comes
back to the test, which collects its exit status.
"""

import contextlib
import ctypes
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from .program import Program
from .waiting import WaitTimeout, wait_until

USER = "nobody"
START_DEADLINE = 10.0  # s: the daemon coming up, xscreensaver-command answering
# s: the daemon's own work from a command to its hack running; a first activation
# starts the daemon's graphics process, which on a loaded machine takes seconds.
LAUNCH_DEADLINE = 10.0
PR_SET_CHILD_SUBREAPER = 36

SETTINGS = """\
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
    """Whether the process has a handler for SIGTERM; None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            caught = next(int(line.split()[1], 16) for line in status if line.startswith("SigCgt:"))
    except (FileNotFoundError, StopIteration):
        return None
    return bool(caught & (1 << (signal.SIGTERM - 1)))


class Daemon:
    """A home of nobody's with the hack's copy in it (hack), and, once started,
    the daemon run there as nobody. close() ends the daemon and every copy of
    the hack still running, and removes the home."""

    def __init__(self, display, saver):
        become_subreaper()
        self.display = display
        self.program = None
        self.reaped = {}  # pid: wait status of hacks collected here
        self.home = tempfile.mkdtemp(prefix="rosefall-saver-")
        try:
            self.bin = os.path.join(self.home, "bin")
            os.mkdir(self.bin)
            self.hack = os.path.join(self.bin, os.path.basename(saver))
            shutil.copy(saver, self.hack)
            for path in (self.home, self.bin, self.hack):
                self._give(path, 0o755)
        except BaseException:
            self.close()
            raise

    def _give(self, path, mode):
        user = pwd.getpwnam(USER)
        os.chown(path, user.pw_uid, user.pw_gid)
        os.chmod(path, mode)

    def _as_user(self, argv, clean=False):
        """argv run as nobody with this home, in an environment of only that with clean."""
        return ["runuser", "-u", USER, "--", "env", *(["-i", f"PATH={self.bin}:/usr/bin:/bin"] if clean else []),
                f"HOME={self.home}", f"DISPLAY={self.display.name}", *argv]

    def start(self, command=None, verbose=False, settings=None):
        """The daemon, with only command (by default the hack on the root) in its
        list; or, given settings, with that text as its whole .xscreensaver."""
        if settings is None:
            settings = SETTINGS.format(command=command or f"{os.path.basename(self.hack)} --root")
        path = os.path.join(self.home, ".xscreensaver")
        with open(path, "w") as out:
            out.write(settings)
        self._give(path, 0o644)
        argv = self._as_user(["xscreensaver", "-no-splash", *(["-verbose"] if verbose else [])], clean=True)
        self.program = Program(self.display, argv, cwd=self.home)
        wait_until(lambda: not self.program.running() or self.command("-version", check=False), START_DEADLINE,
                   "the daemon")
        if not self.program.running():
            raise AssertionError(f"the daemon ended: {self.log()}")

    def command(self, verb, check=True):
        """xscreensaver-command VERB; its output, or None when it failed."""
        done = subprocess.run(self._as_user(["xscreensaver-command", verb]), capture_output=True, text=True,
                              timeout=START_DEADLINE)
        if done.returncode != 0:
            if check:
                raise AssertionError(f"xscreensaver-command {verb}: {done.stderr.strip()}")
            return None
        return done.stdout + done.stderr

    def log(self):
        """What the daemon wrote, with what its hacks wrote through it."""
        return (self.program.stdout() + self.program.stderr()).decode(errors="replace")

    # -- its hacks ------------------------------------------------------------

    def hack_pids(self):
        """The running copies of this home's copy of the hack."""
        pids = []
        for entry in filter(str.isdigit, os.listdir("/proc")):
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
                with contextlib.suppress(ChildProcessError):
                    done, status = os.waitpid(pid, os.WNOHANG)
                    if done == pid:
                        self.reaped[pid] = status
            return pid in self.reaped or not alive(pid)

        wait_until(gone, timeout, f"the hack (pid {pid}) to end")
        return self.reaped.get(pid)

    def activate(self, within=LAUNCH_DEADLINE):
        """Blanks the screen; returns the one hack the daemon started within the time."""
        self.command("-activate")
        return self.launched(within)

    @staticmethod
    def started_at(pid):
        """When the process started, on time.monotonic()'s clock: what the hack is
        timed from, so that the daemon's own delay before it is not counted."""
        with open(f"/proc/{pid}/stat") as stat:
            ticks = int(stat.read().rsplit(")", 1)[1].split()[19])
        since_boot = ticks / os.sysconf("SC_CLK_TCK")
        return time.monotonic() - (time.clock_gettime(time.CLOCK_BOOTTIME) - since_boot)

    def launched(self, within):
        """The one hack the daemon runs, once it runs one within the time."""
        try:
            pids = wait_until(self.hack_pids, within, "the daemon to launch the hack")
        except WaitTimeout as late:
            said = "\n".join(self.log().splitlines()[-30:])
            raise AssertionError(f"{late}; the daemon's last lines:\n{said}") from None
        if len(pids) != 1:
            raise AssertionError(f"hacks running: {pids}")
        return pids[0]

    def deactivate(self, pid, within, after_kill, window_of_its_own=True):
        """Unblanks the screen; returns the hack's wait status if it came back here.

        The daemon unblanks by sending its worker (the hack's parent) SIGTERM;
        the worker's handler, which undoes itself as it starts, talks to the
        server, then stops the hack and exits. Now and then (once in one or two
        hundred, with or without load, under Debian's own hacks as well) that
        handler hangs waiting for a reply from the server before it has touched
        the hack, which then draws on in the worker's window. That is the
        daemon's fault, not the hack's: the hang is noted, the wedged worker
        ended as the system would end any hung process, and the hack must be
        gone within after_kill all the same. In the worker's window, that is the
        other way the daemon ends hacks: the window is destroyed with the worker.
        A window given by id outlives the worker, so the hack is then sent the
        SIGTERM the worker would have sent.

        It returns once the worker has gone too, as a person's next activation
        comes once the screen is back: an activation while the worker is still
        exiting is taken by the daemon, which grabs the input and then never
        starts a new worker."""
        worker = parent_of(pid)
        if not catches_sigterm(worker):
            raise AssertionError("the daemon's worker has no SIGTERM handler")
        self.command("-deactivate")
        try:
            status = self.reap(pid, within)
        except WaitTimeout:
            if not (alive(pid) and catches_sigterm(worker) is False):
                raise
            print(f"the daemon's worker (pid {worker}) hung in its SIGTERM handler: ended", file=sys.stderr)
            os.kill(worker, signal.SIGKILL)
            if not window_of_its_own:
                os.kill(pid, signal.SIGTERM)
            status = self.reap(pid, after_kill)
        wait_until(lambda: not alive(worker), LAUNCH_DEADLINE, "the daemon's worker to finish unblanking")
        return status

    def close(self):
        for pid in self.hack_pids():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                continue  # it ended meanwhile
            self.reap(pid, timeout=2)
        if self.program:
            self.program.close()
        shutil.rmtree(self.home, ignore_errors=True)
