#!/usr/bin/python3
"""What the screen-saver hack costs under the real xscreensaver daemon, beside
the program on the same server in the same run: CPU of each (and of the server
while it draws), and the time from `xscreensaver-command -activate` to the
hack's first frame.

    bench/x11/saver.py [--saver build/default/scene/rosefall-saver]
                       [--rosefall build/default/scene/rosefall] [--seconds 10] [--activations 5]

One Xvfb at 1920x1080 with no window manager. The daemon runs as the user
nobody (it launches no hack as root) in a private home whose .xscreensaver
lists only the hack, with a copy of the hack that nobody can run. CPU is the
scheduler's run time from /proc/PID/schedstat, in percent of one core. The
first frame is the first white pixel above the panels on the screen, looked at
through the server's own GetImage, from the moment the activation command is
started.

The daemon asks for a backing store (Always) on the window it gives its hacks,
and the server keeps one by drawing the whole window's tree off screen and
copying what changed: the server's share beside the hack is larger than beside
the program for that alone (the hack given a plain window with a backing store,
no daemon, costs the server as much; without one, as little as the program).
"""

import argparse
import os
import pwd
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpu  # noqa: E402

SIZE = (1920, 1080)
USER = "nobody"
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
programs: rosefall-saver --root \\n\\

"""


class Daemon:
    """The xscreensaver daemon as nobody on the server, with the hack's copy."""

    def __init__(self, server, saver):
        self.server = server
        self.home = tempfile.mkdtemp(prefix="rosefall-saver-bench-")
        self.bin = os.path.join(self.home, "bin")
        os.mkdir(self.bin)
        self.hack = os.path.join(self.bin, "rosefall-saver")
        shutil.copy(saver, self.hack)
        with open(os.path.join(self.home, ".xscreensaver"), "w") as out:
            out.write(SETTINGS)
        user = pwd.getpwnam(USER)
        for path in (self.home, self.bin, self.hack, os.path.join(self.home, ".xscreensaver")):
            os.chown(path, user.pw_uid, user.pw_gid)
            os.chmod(path, 0o755)
        self.display = f":{server.number}"
        self.process = subprocess.Popen(
            ["runuser", "-u", USER, "--", "env", "-i", f"HOME={self.home}", f"DISPLAY={self.display}",
             f"PATH={self.bin}:/usr/bin:/bin", "xscreensaver", "-no-splash"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: self.command("-version", check=False), "the daemon")

    def command(self, verb, check=True):
        done = subprocess.run(["runuser", "-u", USER, "--", "env", f"HOME={self.home}", f"DISPLAY={self.display}",
                               "xscreensaver-command", verb], capture_output=True, timeout=10)
        if check and done.returncode != 0:
            raise RuntimeError(f"xscreensaver-command {verb}: {done.stderr.decode().strip()}")
        return done.returncode == 0

    def hack_pids(self):
        pids = []
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink(f"/proc/{entry}/exe") == self.hack:
                    with open(f"/proc/{entry}/stat") as stat:
                        if stat.read().rsplit(")", 1)[1].split()[0] != "Z":
                            pids.append(int(entry))
            except OSError:
                continue
        return pids

    @staticmethod
    def wait_for(predicate, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not (value := predicate()):
            if time.monotonic() > deadline:
                raise RuntimeError(f"timed out waiting for {what}")
            time.sleep(0.005)
        return value

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.home, True)


def activation_ms(server, daemon):
    """Milliseconds from the activation command to the hack's first drop."""
    started = time.monotonic()
    daemon.command("-activate")
    daemon.wait_for(server.shows_drops, "the hack's first frame")
    return (time.monotonic() - started) * 1000


def deactivate(daemon):
    """Unblanks. The daemon's worker now and then hangs in its own SIGTERM
    handler before it stops the hack (tests/x11saver/saverdesk.py says more):
    it is ended then, and the hack with its window."""
    workers = {parent_of(pid) for pid in daemon.hack_pids()}
    daemon.command("-deactivate")
    try:
        daemon.wait_for(lambda: not daemon.hack_pids(), "the hack to end", timeout=3)
    except RuntimeError:
        for worker in workers:
            os.kill(worker, signal.SIGKILL)
        daemon.wait_for(lambda: not daemon.hack_pids(), "the hack to end")


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.normpath(os.path.join(here, "..", "..", "build", "default", "scene"))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--saver", default=os.path.join(build, "rosefall-saver"))
    parser.add_argument("--rosefall", default=os.path.join(build, "rosefall"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--activations", type=int, default=5)
    args = parser.parse_args()

    server = cpu.Server(SIZE)
    subprocess.run(["xhost", "+"], env=server.env, capture_output=True, check=True)  # for nobody's daemon
    daemon = Daemon(server, args.saver)
    try:
        firsts = []
        for _ in range(args.activations):
            firsts.append(activation_ms(server, daemon))
            deactivate(daemon)
        daemon.command("-activate")
        hack = daemon.wait_for(daemon.hack_pids, "the hack")[0]
        daemon.wait_for(server.shows_drops, "the hack's drops")
        time.sleep(1)  # past start-up
        hack_cpu = cpu.cpu_over(args.seconds, hack)[1]
        hack_with_server = cpu.cpu_over(args.seconds, hack, server.process.pid)[1]
        deactivate(daemon)

        program = subprocess.Popen([args.rosefall], env=server.env)
        daemon.wait_for(server.shows_drops, "the program's drops")
        time.sleep(1)
        program_cpu = cpu.cpu_over(args.seconds, program.pid)[1]
        program_with_server = cpu.cpu_over(args.seconds, program.pid, server.process.pid)[1]
        program.terminate()
        program.wait(5)
    finally:
        daemon.stop()
        server.stop()

    label = f"{SIZE[0]}x{SIZE[1]}"
    print(f"{label}: rosefall-saver under xscreensaver {hack_cpu:5.2f} % of a core"
          f" ({hack_with_server:.2f} % with Xvfb)")
    print(f"{label}: rosefall, same server          {program_cpu:5.2f} % of a core"
          f" ({program_with_server:.2f} % with Xvfb)")
    print(f"{label}: -activate to the first frame: median {statistics.median(firsts):.0f} ms,"
          f" {min(firsts):.0f} to {max(firsts):.0f} ms over {len(firsts)} activations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
