"""What every end-to-end, fault, Wine, browser and benchmark script of rosefall
shares: a private X server, a window manager, the program under test,
screenshots, the panels' places, one way to wait and one way to fail
(unittest's). The browser tests drive Chromium themselves (tests/web/browser.py)
and take the rest from here.

    display.Display         Xvfb on a free display, torn down even when it fails to start
    display.WindowManager   openbox in a home of its own, ready once its startup command ran
    program.Program         the program (or any client) in a process group of its own
    program.WineProgram     the Windows build under Wine, on the same display
    program.WineServer      a prefix's wineserver, up before its programs start and ended after
    images.Image            an RGB screenshot, read from xwd or PNG, with pixel and region helpers
    panels.PANELS           the two panels' places and colours, as the program's panel tool gives them
    waiting.wait_until      polls a condition until a deadline, failing with a message
    waiting.wait_raining    screenshots until the scene rains, the one wait for that
    case.DesktopCase        a unittest case whose displays and programs end with it
    xproto.Connection       a bare X client for what no X tool does
    xscreensaver.Daemon     the xscreensaver daemon as nobody, with the screen-saver hack as its only hack
    wayland.Sway            sway headless (as nobody under root), its pointer a virtual one, keys by wtype
    wayland.Weston          weston headless with the desktop shell, no seat
    wayland.WestonOnX       weston on a private Xvfb (its X11 backend), its seat driven by xdotool

Only Python's standard library, Debian's X and Wayland tools and ImageMagick are used.
"""
