"""The one way the tests wait: for a condition, with a deadline and a message;
and, on it, the one wait for the scene to rain, whatever shows the scene."""

import time


class WaitTimeout(AssertionError, TimeoutError):
    """A wait that ran out: a test failure, and a time-out for callers that expect one."""


def wait_until(predicate, timeout, message, interval=0.05):
    """Polls predicate until it returns something true, and returns that; fails
    with message once timeout seconds have passed. An exception from predicate
    goes through at once: a wait never hides one."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {message}")
        time.sleep(interval)


def wait_raining(screenshot, rain, timeout, program=None, why_not=None, what="drops on the screen",
                 interval=0.05):
    """Takes screenshots (screenshot() is an X screen's, a window's or a
    browser's) until rain(shot) finds the scene raining in one, and returns that
    screenshot and what rain found (the drops' pixels, say, or a reading of the
    whole scene; anything false while it does not rain). With program, the wait
    fails at once when the program ends. When the time runs out, the failure
    also says why_not(the last screenshot), if given."""
    last = []

    def raining():
        if program is not None:
            program.assert_running()
        last[:] = [screenshot()]
        found = rain(last[0])
        return (last[0], found) if found else None

    try:
        return wait_until(raining, timeout, what, interval)
    except WaitTimeout as timed_out:
        if why_not is None or not last:
            raise
        raise WaitTimeout(f"{timed_out}: {why_not(last[0])}") from None
