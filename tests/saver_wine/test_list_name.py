#!/usr/bin/python3
"""The name the screen-saver setting lists rosefall.scr by: string 1 of its
resources, "rosefall" (without it the list shows the file's name).

    test_list_name.py --exe rosefall.scr
"""

import struct
import subprocess

from rosefall_testing.case import OPTIONS, DesktopCase, main


def string(exe, number):
    """String number from the string table: block number // 16 + 1 holds 16
    counted UTF-16 strings."""
    block = subprocess.run(["wrestool", "-x", "--raw", "--type=6", "--name=%d" % (number // 16 + 1), exe],
                           capture_output=True, check=True).stdout
    at = 0
    for index in range(16):
        length, = struct.unpack_from("<H", block, at)
        text = block[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        if index == number % 16:
            return text
        at += 2 + 2 * length
    return None


class ListName(DesktopCase):
    def test_string_1_is_rosefall(self):
        self.assertEqual(string(OPTIONS.exe, 1), "rosefall", "the name the screen-saver list would show")


if __name__ == "__main__":
    main("--exe")
