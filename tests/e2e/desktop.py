# SPDX-License-Identifier: MIT
"""The desktop program as a user meets it: a private X server (Xvfb), the real zantorwin
process, real key and mouse events (xdotool) and screenshots of the screen (ImageMagick's
import). Standard library only.

Under a bare Xvfb there is no window manager: a window gets the keyboard by being clicked,
and keys are then sent with plain `xdotool key` (Qt ignores the synthetic events of
`xdotool key --window`). Every process started here dies with the test (PR_SET_PDEATHSIG),
and each test runs in a temporary home of its own.
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

CAPTION = "ZantorWin 97 - Linux"
SCREEN = (800, 600)
FRAME = (272, 208)  # the console picture with its border, the client area in Normal mode

# The console's 16 colours (colour 0, transparent, shows as black), as RGB.
CONSOLE_COLORS = {
    (0x00, 0x00, 0x00), (0x20, 0xC0, 0x20), (0x60, 0xE0, 0x60), (0x20, 0x20, 0xE0),
    (0x40, 0x60, 0xE0), (0xA0, 0x20, 0x20), (0x40, 0xC0, 0xE0), (0xE0, 0x20, 0x20),
    (0xE0, 0x60, 0x60), (0xC0, 0xC0, 0x20), (0xC0, 0xC0, 0x80), (0x20, 0x80, 0x20),
    (0xC0, 0x40, 0xA0), (0xA0, 0xA0, 0xA0), (0xE0, 0xE0, 0xE0),
}
WHITE = (0xE0, 0xE0, 0xE0)
PAUSED_GREEN = (0x00, 0xFF, 0x00)
NOTE_YELLOW = (0xFF, 0xFF, 0x00)  # the text of a note over the picture ("Slot 3 loaded")

BIN_DIR = os.environ.get("ZW_BIN_DIR", "")
BUILD_DIR = os.environ.get("ZW_BUILD_DIR", "")
ROMS_DIR = os.path.join(os.environ.get("ZW_TESTDATA_DIR", ""), "roms")
CARTRIDGES_DIR = os.environ.get("ZW_E2E_CARTRIDGES", "")  # our own test cartridges

_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    _libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def spawn(args, env=None, **kwargs):
    return subprocess.Popen(args, env=env, preexec_fn=_die_with_parent, **kwargs)


def stop(process, grace=3.0):
    """Ends a process started here: SIGTERM, then SIGKILL; returns its exit status."""
    if process is None or process.poll() is not None:
        return None if process is None else process.returncode
    process.terminate()
    try:
        return process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def wait_for(condition, timeout=10.0, interval=0.1, what="a condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


class Image:
    """An RGB picture: width, height and 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, width, height):
        rows = [self.data[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + width)]
                for r in range(height)]
        return Image(width, height, b"".join(rows))

    def colors(self):
        return {self.data[i:i + 3] for i in range(0, len(self.data), 3)}

    def count(self, rgb):
        wanted = bytes(rgb)
        return sum(1 for i in range(0, len(self.data), 3) if self.data[i:i + 3] == wanted)

    def find(self, rgb):
        """The bounding box (x0, y0, x1, y1) of the pixels of one colour, or None."""
        wanted = bytes(rgb)
        xs, ys = [], []
        for y in range(self.height):
            row = self.data[3 * y * self.width:3 * (y + 1) * self.width]
            for x in range(self.width):
                if row[3 * x:3 * x + 3] == wanted:
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def differing_pixels(self, other):
        assert (self.width, self.height) == (other.width, other.height)
        return sum(1 for i in range(0, len(self.data), 3)
                   if self.data[i:i + 3] != other.data[i:i + 3])

    def save_png(self, path):
        raw = b"".join(b"\0" + self.data[3 * y * self.width:3 * (y + 1) * self.width]
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_png(path):
    """An 8-bit RGB or RGBA PNG, as the headless runner writes them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), (depth, color)
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    out = bytearray()
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + predictor) & 0xFF
        previous = row
        for x in range(width):
            out += row[x * channels:x * channels + 3]
    return Image(width, height, out)


def headless_frame(cartridge, frames=120, script=None, workdir=None, options=()):
    """The picture the headless runner gives after `frames` frames: the same machine;
    `options` are more of the runner's."""
    workdir = workdir or tempfile.mkdtemp(prefix="zw-e2e-frame-")
    png = os.path.join(workdir, "frame-%d.png" % frames)
    args = [os.path.join(BIN_DIR, "zantorwin-headless"), "--frames", str(frames),
            "--screenshot", png] + list(options)
    if script is not None:
        script_path = os.path.join(workdir, "input.txt")
        with open(script_path, "w") as f:
            f.write(script)
        args += ["--input", script_path]
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(workdir, "no-data"))
    subprocess.run(args + [cartridge], check=True, env=env, stdout=subprocess.DEVNULL, timeout=60)
    return read_png(png)


def read_settings(path):
    """The settings file as [(name, type, hex)], in file order; garbage lines are skipped."""
    entries = []
    with open(path, encoding="latin-1") as f:
        for line in f.read().splitlines():
            fields = line.split()
            if len(fields) == 3 and not line.startswith("["):
                entries.append(tuple(fields))
    return entries


def settings_values(path):
    return {name: value for name, _, value in read_settings(path)}


def le32(value):
    return struct.pack("<i", value).hex()


class PixelProbe:
    """Single pixels of the screen read straight from the X server (libX11 through ctypes),
    fast enough to see every frame the program shows, which a whole screenshot is not."""

    def __init__(self, display):
        c = ctypes
        self.x11 = c.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = c.c_void_p
        self.x11.XOpenDisplay.argtypes = [c.c_char_p]
        self.x11.XDefaultRootWindow.restype = c.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [c.c_void_p]
        self.x11.XGetImage.restype = c.c_void_p
        self.x11.XGetImage.argtypes = [c.c_void_p, c.c_ulong, c.c_int, c.c_int, c.c_uint,
                                       c.c_uint, c.c_ulong, c.c_int]
        self.x11.XGetPixel.restype = c.c_ulong
        self.x11.XGetPixel.argtypes = [c.c_void_p, c.c_int, c.c_int]
        self.x11.XDestroyImage.argtypes = [c.c_void_p]
        self.x11.XCloseDisplay.argtypes = [c.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        assert self.display, "cannot open the display " + display
        self.root = self.x11.XDefaultRootWindow(self.display)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        assert image, "XGetImage failed at %d, %d" % (x, y)
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def colors(self, x, y, seconds):
        """The colours seen at one place in `seconds` of reading it over and over."""
        seen = set()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            seen.add(self.pixel(x, y))
        return seen

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Window:
    def __init__(self, session, wid):
        self.session, self.id = session, wid

    def geometry(self):
        out = self.session.xdotool("getwindowgeometry", "--shell", self.id)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def click(self, x=None, y=None):
        """Clicks inside the window (by default low in its middle, in the picture), which
        gives it the keyboard under a bare X server."""
        _, _, width, height = self.geometry()
        x = width // 2 if x is None else x
        y = height - 20 if y is None else y
        self.session.xdotool("mousemove", "--window", self.id, str(x), str(y), "click", "1")
        time.sleep(0.3)


class Session:
    """A private X server and a temporary home; programs started inside it."""

    def __init__(self, first_run_answered=True):
        self.root = tempfile.mkdtemp(prefix="zw-e2e-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.settings = os.path.join(self.config, "zantorwin", "settings")
        os.makedirs(os.path.join(self.config, "zantorwin"))
        if first_run_answered:
            # The marker of the first-run question: present, so that it is not asked.
            open(os.path.join(self.config, "zantorwin", "description"), "w").close()
        self.programs = []
        read_end, write_end = os.pipe()
        self.xvfb = spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                           "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
                          pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            number = displayfd.readline().strip()
        assert number, "Xvfb did not start"
        self.env = dict(os.environ, DISPLAY=":" + number, HOME=self.home,
                        XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.data,
                        XDG_RUNTIME_DIR=self.root, SDL_AUDIODRIVER="dummy",
                        QT_QPA_PLATFORM="xcb")
        self.env.pop("XDG_DATA_DIRS", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def __enter__(self):
        return self

    def __exit__(self, kind, *exc):
        for program in self.programs:
            stop(program)
        stop(self.xvfb)
        if kind is not None:
            # What the programs said (a sanitizer's report, Qt's warnings), for the failure.
            for i in range(len(self.programs)):
                with open(self.path("program-%d.log" % i), errors="replace") as log:
                    sys.stderr.write("--- program %d:\n%s" % (i, log.read()[-4000:]))
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              capture_output=True, text=True, timeout=20).stdout

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def hold(self, key, seconds):
        self.xdotool("keydown", key)
        time.sleep(seconds)
        self.xdotool("keyup", key)

    def start(self, *args, program=None):
        program = program or os.path.join(BIN_DIR, "zantorwin")
        log = open(self.path("program-%d.log" % len(self.programs)), "wb")
        process = spawn([program] + list(args), env=self.env, stdout=log, stderr=log)
        log.close()
        self.programs.append(process)
        return process

    def windows(self, title=CAPTION):
        """The visible windows with this title (the program's caption), oldest first."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                 "^" + title + "$"], env=self.env, capture_output=True,
                                text=True, timeout=20)
        return [Window(self, wid) for wid in sorted(result.stdout.split(), key=int)]

    def dialog(self, title, timeout=10.0):
        """A dialog of the program, found by its title."""
        return wait_for(lambda: next(iter(self.windows(title)), None), timeout,
                        what="the dialog " + title)

    def main_window(self, process, timeout=15.0):
        """The main window once it shows the running picture (given the keyboard)."""
        def shown():
            assert process.poll() is None, "the program ended with %s" % process.returncode
            found = self.windows()
            return found[0] if found else None
        window = wait_for(shown, timeout, what="the main window")
        time.sleep(0.5)
        window.click()
        return window

    def box(self, besides=(), timeout=10.0):
        """A message box: a visible window with the caption that is not one of `besides`."""
        known = {w.id for w in besides}
        return wait_for(lambda: next((w for w in self.windows() if w.id not in known), None),
                        timeout, what="a message box")

    def is_error_box(self, box):
        """A box with the error icon: the red disc at its left."""
        x, y, _, _ = box.geometry()
        icon = self.screenshot().crop(x, y, 48, 48)
        red = sum(1 for i in range(0, len(icon.data), 3)
                  if icon.data[i] > 180 and icon.data[i + 1] < 90 and icon.data[i + 2] < 90)
        return red > 200

    def answer(self, box, key="Return"):
        box.click(10, 10)
        self.key(key)
        wait_for(lambda: all(w.id != box.id for w in self.windows()), 10, what="the box to close")

    def screenshot(self):
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, check=True, capture_output=True, timeout=30).stdout
        assert len(raw) == 3 * SCREEN[0] * SCREEN[1], len(raw)
        return Image(SCREEN[0], SCREEN[1], raw)

    def probe(self):
        return PixelProbe(self.env["DISPLAY"])

    def picture(self, window, size=FRAME):
        """The console picture: the bottom `size` of the window's area (above it, the menu)."""
        x, y, width, height = window.geometry()
        return self.screenshot().crop(x + (width - size[0]) // 2, y + height - size[1], *size)

    def close(self, process, window):
        """Alt+X, as a user quits; returns the exit status."""
        window.click()
        self.key("alt+x")
        return process.wait(15)


def running_picture(session, window):
    """The picture once the emulation shows it (the caption gone, the title drawn)."""
    return wait_for(lambda: (lambda p: p if p.count(WHITE) > 200 and p.count(PAUSED_GREEN) == 0
                             else None)(session.picture(window)), 10, what="the running picture")


def paused_picture(session, window):
    """The picture once the paused caption shows on it."""
    return wait_for(lambda: (lambda p: p if p.count(PAUSED_GREEN) > 50 else None)(
        session.picture(window)), 5, what="the paused caption")


def keep(image, name):
    """Keeps a screenshot for a look by eye when ZW_E2E_SHOTS names a directory."""
    directory = os.environ.get("ZW_E2E_SHOTS")
    if directory:
        os.makedirs(directory, exist_ok=True)
        image.save_png(os.path.join(directory, name + ".png"))


def main(module):
    """Runs the test function named on the command line (`--list` names them all)."""
    tests = {name[5:]: f for name, f in vars(module).items()
             if name.startswith("test_") and callable(f)}
    if sys.argv[1:] == ["--list"]:
        print(";".join(sorted(tests)))
        return 0
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        print("usage: %s --list | TEST" % sys.argv[0], file=sys.stderr)
        return 2
    # Ends the test, and with it every process it started, before CTest's own limit.
    signal.signal(signal.SIGALRM, lambda *_: sys.exit("the test ran out of time"))
    signal.alarm(int(os.environ.get("ZW_E2E_TIMEOUT", "100")))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    tests[sys.argv[1]]()
    print("passed")
    return 0
