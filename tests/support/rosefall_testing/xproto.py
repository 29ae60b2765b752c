"""Just enough of the X11 protocol, over the server's local socket, for what no
X tool does: images of parts of the root window taken without disturbing what a
benchmark measures, the Damage extension's reports of drawing on one window, a
window destroyed by another client, the pointer hidden through XFixes for as
long as the connection stays open, and whether the pointer shows at all. Stdlib only; a private Xvfb with no
authorisation is assumed."""

import socket
import struct
import time

DESTROY_WINDOW = 4
GET_INPUT_FOCUS = 43
GET_IMAGE = 73
QUERY_EXTENSION = 98
Z_PIXMAP = 2
DAMAGE_QUERY_VERSION = 0
DAMAGE_CREATE = 1
DAMAGE_REPORT_RAW_RECTANGLES = 0
XFIXES_QUERY_VERSION = 0
XFIXES_GET_CURSOR_IMAGE = 4
XFIXES_HIDE_CURSOR = 29


def pad4(n):
    return (n + 3) & ~3


class Connection:
    def __init__(self, display_number):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{display_number}")
        self.sequence = 0
        self.events = []
        self._setup()

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read(self, n):
        chunks = []
        while n:
            chunk = self.sock.recv(min(n, 1 << 20))
            if not chunk:
                raise ConnectionError("the X server closed the connection")
            chunks.append(chunk)
            n -= len(chunk)
        return b"".join(chunks)

    def _setup(self):
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        status, _, _, _, length = struct.unpack("<BBHHH", self._read(8))
        body = self._read(4 * length)
        if status != 1:
            raise ConnectionError("the X server refused the connection")
        base, mask = struct.unpack_from("<II", body, 4)
        vendor_length, = struct.unpack_from("<H", body, 16)
        formats, = struct.unpack_from("<B", body, 21)
        self.next_id = base
        self.id_mask = mask
        offset = 32 + pad4(vendor_length) + 8 * formats
        self.root, = struct.unpack_from("<I", body, offset)

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def _request(self, opcode, data=0, body=b""):
        length = (4 + len(body)) // 4
        self.sock.sendall(struct.pack("<BBH", opcode, data, length) + body)
        self.sequence = (self.sequence + 1) & 0xFFFF
        return self.sequence

    def _reply(self, sequence):
        """Reads until the reply to sequence; keeps the events met on the way."""
        while True:
            head = self._read(32)
            kind = head[0]
            if kind == 0:
                code, = struct.unpack_from("<B", head, 1)
                raise RuntimeError(f"X error {code} for request {sequence}")
            if kind == 1:
                extra, = struct.unpack_from("<I", head, 4)
                return head + self._read(4 * extra)
            self.events.append(head)

    def query_extension(self, name):
        raw = name.encode()
        body = struct.pack("<Hxx", len(raw)) + raw + b"\0" * (pad4(len(raw)) - len(raw))
        reply = self._reply(self._request(QUERY_EXTENSION, 0, body))
        present, major, first_event, _ = struct.unpack_from("<BBBB", reply, 8)
        if not present:
            raise RuntimeError(f"the server has no {name} extension")
        return major, first_event

    def sync(self):
        """A round trip: every request sent before is done once it returns."""
        self._reply(self._request(GET_INPUT_FOCUS))

    def destroy_window(self, window):
        self._request(DESTROY_WINDOW, 0, struct.pack("<I", window))
        self.sync()

    def _xfixes(self):
        """XFixes' major opcode, once the version this client speaks is agreed."""
        major, _ = self.query_extension("XFIXES")
        self._reply(self._request(major, XFIXES_QUERY_VERSION, struct.pack("<II", 4, 0)))
        return major

    def hide_cursor(self):
        """Hides the pointer on the whole screen while this connection is open."""
        self._request(self._xfixes(), XFIXES_HIDE_CURSOR, struct.pack("<I", self.root))
        self.sync()

    def cursor_shown(self):
        """Whether the pointer's image, as the server has it where the pointer is,
        has a pixel that is not fully transparent: screenshots leave the pointer
        out. A window's empty cursor shows here; hide_cursor's hiding does not."""
        reply = self._reply(self._request(self._xfixes(), XFIXES_GET_CURSOR_IMAGE))
        width, height = struct.unpack_from("<HH", reply, 12)
        pixels = struct.unpack_from(f"<{width * height}I", reply, 32)
        return any(pixel >> 24 for pixel in pixels)

    def get_image(self, x, y, width, height):
        """32-bit ZPixmap rows of the root window's area."""
        body = struct.pack("<IhhHHI", self.root, x, y, width, height, 0xFFFFFFFF)
        reply = self._reply(self._request(GET_IMAGE, Z_PIXMAP, body))
        return reply[32:]

    def watch_damage(self, window):
        """Asks for a report of every rectangle drawn on window from now on."""
        self.damage_major, self.damage_event = self.query_extension("DAMAGE")
        body = struct.pack("<II", 1, 1)
        self._reply(self._request(self.damage_major, DAMAGE_QUERY_VERSION, body))
        body = struct.pack("<IIBxxx", self.new_id(), window, DAMAGE_REPORT_RAW_RECTANGLES)
        self._request(self.damage_major, DAMAGE_CREATE, body)

    def damage_times(self, seconds):
        """The server timestamps (ms) of the damage reports within seconds."""
        self.sock.settimeout(0.05)
        times = []
        end = time.monotonic() + seconds
        buffer = b""
        while time.monotonic() < end:
            try:
                buffer += self.sock.recv(1 << 16)
            except socket.timeout:
                continue
            while len(buffer) >= 32:
                event, buffer = buffer[:32], buffer[32:]
                if event[0] & 0x7F == self.damage_event:
                    times.append(struct.unpack_from("<I", event, 12)[0])
        self.sock.settimeout(None)
        return times
