"""The one way the tests wait: for a condition, with a deadline and a message."""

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
