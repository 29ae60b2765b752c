"""The program under test, or any other client, on a Display: started as the
leader of a process group of its own with its output kept in files, its window
found one way, its exit status and output collected, and always ended."""

import contextlib
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import time

from .waiting import wait_until

WINDOW_DEADLINE = 15.0  # s: the window showing up


def _allow_core_dumps():
    # A crash must leave its evidence: the fault tests look for core files.
    with contextlib.suppress(ValueError, OSError):
        _, hard = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def group_alive(pid):
    """Whether anything of the process group that pid leads is still running."""
    try:
        os.killpg(pid, 0)
    except ProcessLookupError:
        return False
    return True


def end_process(process, grace, group=False):
    """The one way a process the test started is ended: gently first, SIGTERM,
    then SIGKILL if it is still there after grace seconds (at once with no
    grace); with group, the signals go to everything of the process group it
    leads. It is reaped either way."""
    def alive():
        return process.poll() is None or (group and group_alive(process.pid))

    def send(sig):
        with contextlib.suppress(ProcessLookupError):
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)

    if not alive():
        return
    if grace:
        send(signal.SIGTERM)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(grace)
    if alive():
        send(signal.SIGKILL)
    process.wait()


class Program:
    """One run of argv on display. The window it shows is the first viewable one
    titled title that was not there before it started. With shell_redirect the
    shell changes the descriptors the program starts with, then becomes it. With
    talk its standard input and output are pipes to the test, for a helper that
    answers each line it is told with a line (see tell); with stdin=subprocess.PIPE
    only its input is, written a line at a time (see write_line), and what it
    answers goes to its output file."""

    # Whether everything of its process group is its own, gone when it ends.
    owns_its_group = True

    def __init__(self, display, argv, env=None, cwd=None, title="Form1", preexec=None, shell_redirect="",
                 talk=False, stdin=subprocess.DEVNULL):
        self.display = display
        self.title = title
        self.window = None
        self.own_cwd = cwd is None
        self.cwd = cwd or tempfile.mkdtemp(prefix="rosefall-cwd-")
        self.output_dir = tempfile.mkdtemp(prefix="rosefall-out-")
        self.known_windows = set(display.windows(title, visible=False))
        command = [str(a) for a in argv]
        if os.sep in command[0]:
            command[0] = os.path.abspath(command[0])  # it runs in a directory of its own
        if shell_redirect:
            command = ["/bin/sh", "-c", f'exec "$@" {shell_redirect}', "sh", *command]

        def prepare():
            _allow_core_dumps()
            if preexec:
                preexec()

        env = dict(display.env if env is None else env)
        if display.name is not None:  # a Wayland compositor has no X display to name
            env["DISPLAY"] = display.name
        env.pop("XAUTHORITY", None)
        with open(self._path("stdout"), "wb") as out, open(self._path("stderr"), "wb") as err:
            self.started_at = time.monotonic()
            self.process = subprocess.Popen(command, cwd=self.cwd, env=env,
                                            stdin=subprocess.PIPE if talk else stdin,
                                            stdout=subprocess.PIPE if talk else out, stderr=err, text=talk,
                                            start_new_session=True, preexec_fn=prepare)
        self.pid = self.process.pid

    def _path(self, name):
        return os.path.join(self.output_dir, name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- its window -----------------------------------------------------------

    def new_windows(self):
        return [w for w in self.display.windows(self.title) if w not in self.known_windows]

    def wait_window(self, timeout=WINDOW_DEADLINE, taken=()):
        """The program's window once it is viewable; fails at once if the program ends first."""
        def shown():
            if not self.running():
                raise AssertionError(f"the program ended with status {self.process.returncode} before showing "
                                     f"its window; stderr: {self.stderr()!r}")
            return next((w for w in self.new_windows() if w not in taken), None)

        self.window = wait_until(shown, timeout, f"the window titled {self.title}", 0.1)
        return self.window

    # -- a helper's conversation -----------------------------------------------

    def read_line(self):
        """The next line a talking helper writes, without its line end."""
        return self.process.stdout.readline().strip()

    def tell(self, line):
        """Tells a talking helper one line; returns the line it answers."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.read_line()

    # -- its end --------------------------------------------------------------

    def running(self):
        return self.process.poll() is None

    def assert_running(self):
        """Fails, saying how it ended, once the program has ended."""
        if not self.running():
            raise AssertionError(f"the program ended with status {self.process.returncode}; "
                                 f"stderr: {self.stderr()!r}")

    def ended_within(self, seconds):
        """The exit status if the program ended within the time, else None."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def wait_exit(self, seconds):
        """The exit status; fails if the program runs on past the time."""
        status = self.ended_within(seconds)
        if status is None:
            raise AssertionError(f"the program did not end within {seconds:g} s")
        return status

    def write_line(self, line):
        """Writes one line of input to a program started with stdin=subprocess.PIPE."""
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def stdout(self):
        with open(self._path("stdout"), "rb") as f:
            return f.read()

    def stderr(self):
        return self.stderr_from(0)

    def stderr_from(self, offset):
        """What the program has written to stderr from offset on: a long trace
        followed as it grows, each part read once."""
        with open(self._path("stderr"), "rb") as f:
            f.seek(offset)
            return f.read()

    def group_alive(self):
        """Whether anything of the program's process group is still running."""
        return group_alive(self.pid)

    def core_files(self):
        return [name for name in os.listdir(self.cwd) if name.startswith("core")]

    def send_signal(self, sig):
        self.process.send_signal(sig)

    def close(self):
        """Ends the program and everything of its group at once, and removes its files."""
        end_process(self.process, 0, group=True)
        for pipe in (self.process.stdin, self.process.stdout):
            if pipe:
                with contextlib.suppress(OSError):
                    pipe.close()
        shutil.rmtree(self.output_dir, ignore_errors=True)
        if self.own_cwd:
            shutil.rmtree(self.cwd, ignore_errors=True)


def wineserver(wine):
    """The wineserver beside the loader, else the one on PATH."""
    beside = os.path.join(os.path.dirname(wine), "wineserver")
    return beside if os.path.exists(beside) else shutil.which("wineserver") or "wineserver"


class WineServer:
    """A prefix's wineserver and its session on a display, started before the first
    program and ended after the last. Left to itself, a program that finds no server starts
    one, and Debian's server quits the moment its last program does; run that
    way, a program now and then ended at once with status 1 and nothing said."""

    PERSIST = 30  # s: how long it outlives its last program, should its owner die first

    def __init__(self, wine, prefix, display):
        self.wine = wine
        self.command = wineserver(wine)
        self.env = dict(display.env, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all")

    def _run(self, *flags):
        """The status and what the server said. Its output goes to a file: the
        server keeps its standard error, and a pipe would stay open as long as it."""
        with tempfile.TemporaryFile() as said:
            status = subprocess.run([self.command, *flags], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=said, stderr=said).returncode
            said.seek(0)
            return status, said.read().decode(errors="replace").strip()

    def start(self):
        """Once this returns, the server is up and listening, and the session's
        helpers run. A server still there from an earlier run that did not end
        its own is ended first."""
        status, said = self._run(f"-p{self.PERSIST}")
        if status == 2:  # the prefix's lock is held: by a server left from an earlier run
            self.stop()
            status, said = self._run(f"-p{self.PERSIST}")
        if status != 0:
            raise RuntimeError(f"wineserver did not start in {self.env['WINEPREFIX']}: status {status}; {said}")
        # Wine's helper processes (services, devices) start with the first program
        # and keep its standard error, where a fault of theirs would read as the
        # program's. wineboot starts them here, with their output going nowhere.
        subprocess.run([self.wine, "wineboot"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return self

    def stop(self):
        """Ends every program of the prefix and the server, and waits until it is gone."""
        self._run("-k")
        self._run("-w")


class WineProgram(Program):
    """A Windows program under Wine on the display, in an initialised prefix whose
    server is already up (see WineServer). Without one given, the program has a
    server of its own, ended with it, so that the next run starts afresh."""

    # Wine's own helper processes, such as the one that shows its desktop, may
    # start from the program and outlive it in its group.
    owns_its_group = False

    def __init__(self, display, wine, prefix, exe, args=(), title="Form1", server=None, **options):
        self.display = display
        self.wine = wine
        self.prefix = os.path.abspath(prefix)  # Wine takes only an absolute prefix
        self.own_server = WineServer(wine, prefix, display).start() if server is None else None
        super().__init__(display, [wine, os.path.abspath(exe), *args], env=self.wine_env(), title=title, **options)

    def wine_env(self):
        return dict(self.display.env, WINEPREFIX=self.prefix, WINEDEBUG="-all")

    def helper(self, exe, *args, **popen):
        """Starts another Windows program in the same prefix and session."""
        return subprocess.Popen([self.wine, exe, *args], env=self.wine_env(), **popen)

    def close(self):
        super().close()
        if self.own_server:
            self.own_server.stop()
