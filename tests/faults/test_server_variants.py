"""Servers unlike the usual one: other colour depths, no RandR, a screen smaller
than the pictures, nonsense in the resources. Where the program can show its window it must run as ever;
where it cannot (no true-colour visual), it must say so in one line and end
with status 1, never crash."""
import time

from faultcase import FaultCase, main, slack

EXIT_DEADLINE = 2.0


class ServerVariants(FaultCase):
    # (case, screen size, depth, RandR, window manager)
    RUNS = [
        ("depth 16", (1024, 768), 16, True, True),
        ("depth 15", (1024, 768), 15, True, True),
        ("depth 30", (1024, 768), 30, True, True),
        ("no RandR, managed", (1024, 768), 24, False, True),
        ("no RandR, unmanaged", (1024, 768), 24, False, False),
        ("screen smaller than the pictures", (200, 150), 24, True, True),
        ("screen smaller than the pictures, unmanaged", (200, 150), 24, True, False),
    ]

    def test_runs_as_ever(self):
        self.run_cases(self.RUNS, self.check_runs)

    def check_runs(self, size, depth, randr, managed):
        desktop = self.desktop(size, window_manager=managed, depth=depth, randr=randr)
        program = self.started(desktop)
        self.assert_covers_screen(desktop, program)
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)

    # (case, depth)
    REFUSALS = [
        ("depth 8: no true colour", 8),
    ]

    def test_says_why_it_cannot(self):
        self.run_cases(self.REFUSALS, self.check_refuses)

    def check_refuses(self, depth):
        desktop = self.desktop((800, 600), window_manager=True, depth=depth)
        started = time.monotonic()
        program = self.program(desktop)
        status = program.ended_within(slack(EXIT_DEADLINE) + 3)
        self.assertIsNotNone(status, "the program runs on a display it cannot draw on")
        print(f"ended after {(time.monotonic() - started) * 1000:.0f} ms with status {status}")
        self.assert_exit(program, 1)
        lines = program.stderr().decode(errors="replace").splitlines()
        self.assertEqual(len(lines), 1, f"stderr should hold one line, not {lines!r}")
        self.assertTrue(lines[0].startswith("rosefall: "), lines[0])
        self.assertEqual(desktop.windows("Form1", visible=False), [], "it left a window behind")


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))


class OddResources(FaultCase):
    """Whatever the server's Xft.dpi says, nonsense included, the program starts
    promptly with modest memory, covers the screen, rains and ends on a click."""
    PEAK_LIMIT_KB = 256 * 1024
    # (case, the Xft.dpi value)
    CASES = [
        ("zero", "0"),
        ("negative", "-96"),
        ("not a number", "abc"),
        ("tiny", "1e-9"),
        ("one", "1"),
        ("very high", "10000"),
        ("huge", "1e9"),
        ("infinite", "inf"),
        ("nan", "nan"),
        ("empty", ""),
    ]

    def test_any_dpi(self):
        self.run_cases(self.CASES, self.check_dpi)

    def check_dpi(self, dpi):
        desktop = self.desktop(window_manager=False)
        desktop.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n")
        program = self.program(desktop)
        started = time.monotonic()
        program.wait_window(slack(15))
        took = time.monotonic() - started
        peak = peak_memory_kb(program.pid)
        print(f"Xft.dpi {dpi!r}: window after {took * 1000:.0f} ms, peak resident memory {peak} kB")
        self.assertLess(took, slack(3), "the window took too long to show")
        self.assertLess(peak, self.PEAK_LIMIT_KB, "the program needed too much memory to start")
        self.assert_covers_screen(desktop, program)
        self.assert_raining(desktop, program)
        self.click_to_end(desktop, program)


if __name__ == "__main__":
    main()
