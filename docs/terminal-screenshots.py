#!/usr/bin/python3
"""Takes the README's pictures of the terminal host.

nxview shows a fax page with its help box in a pseudo-terminal of 120 x 40
cells of 8 x 16 pixels that answers as a kitty terminal, as a sixel terminal
and as a terminal with neither (24-bit colour). What nxview writes is
decoded as such a terminal would (kitty's base64 RGB images, sixel's colour
registers and bands, the half-block cells' colours) and drawn to a PNG:

    docs/terminal-screenshots.py [BUILD_DIR]     (default build/default)

writes docs/terminal-kitty.png, docs/terminal-sixel.png and
docs/terminal-blocks.png;

    docs/terminal-screenshots.py --check [BUILD_DIR]

makes them in a scratch directory and compares them, pixel by pixel, with
the pictures in docs/: status 1 when one differs (run the script and commit
what it makes), 77 when PIL is missing (ctest skips). Needs Debian's
Python 3 with PIL (python3-pil).
"""

import base64
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    print("needs Python 3 with PIL (python3-pil)", file=sys.stderr)
    sys.exit(77 if "--check" in sys.argv else 1)

COLUMNS, ROWS, CELL_W, CELL_H = 120, 40, 8, 16
WIDTH, HEIGHT = COLUMNS * CELL_W, ROWS * CELL_H


def palette256(n):
    basic = [0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
             0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
    if n < 16:
        v = basic[n]
        return (v >> 16, (v >> 8) & 255, v & 255)
    if n < 232:
        levels = [0, 95, 135, 175, 215, 255]
        n -= 16
        return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    g = 8 + 10 * (n - 232)
    return (g, g, g)


class Terminal:
    """What a terminal of one kind shows of the bytes it is sent."""

    def __init__(self, kind):
        self.kind = kind  # "kitty", "sixel" or "blocks"
        self.cells = [[(" ", None, None) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.sixel = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
        self.images = {}  # kitty id -> (image, column, row)
        self.row = self.column = 0
        self.fg = self.bg = None
        self.pending = b""
        self.chunks = None
        self.replies = b""

    def feed(self, data):
        self.pending += data
        text = self.pending
        i = 0
        while i < len(text):
            if text[i] == 0x1B:
                end = self.escape(text, i)
                if end is None:
                    break
                i = end
            else:
                j = i
                while j < len(text) and text[j] != 0x1B:
                    j += 1
                chunk = text[i:j]
                # Keep a UTF-8 character cut at the end for the next read.
                cut = 0
                while cut < min(3, len(chunk)) and (chunk[len(chunk) - 1 - cut] & 0xC0) == 0x80:
                    cut += 1
                if cut < len(chunk) and chunk[len(chunk) - 1 - cut] >= 0xC0 and j == len(text):
                    lead = chunk[len(chunk) - 1 - cut]
                    need = 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
                    if cut + 1 < need:
                        j -= cut + 1
                        chunk = text[i:j]
                        if not chunk:
                            break  # only the start of a character: wait for the rest
                for ch in chunk.decode("utf-8", "replace"):
                    self.put_char(ch)
                i = j
        self.pending = text[i:]

    def escape(self, text, i):
        if i + 1 >= len(text):
            return None
        kind = text[i + 1]
        if kind == ord("["):
            m = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*)([@-~])").match(text, i)
            if not m:
                return None if len(text) - i < 64 else i + 2
            self.csi(m.group(1).decode(), m.group(3).decode())
            return m.end()
        if kind in (ord("_"), ord("P"), ord("]")):
            end = text.find(b"\x1b\\", i)
            if end < 0:
                return None
            body = text[i + 2:end]
            if kind == ord("_"):
                self.apc(body)
            elif kind == ord("P"):
                self.dcs(body)
            return end + 2
        return i + 2

    def put_char(self, ch):
        if ch == "\r":
            self.column = 0
            return
        if ch in "\n\a":
            return
        if self.row < ROWS and self.column < COLUMNS:
            self.cells[self.row][self.column] = (ch, self.fg, self.bg)
        self.column = min(self.column + 1, COLUMNS)

    def csi(self, params, final):
        private = params.startswith("?")
        numbers = [int(p) if p else 0 for p in params.lstrip("?").split(";")] if params else []
        if final == "H":
            self.row = max(1, numbers[0] if numbers else 1) - 1
            self.column = max(1, numbers[1] if len(numbers) > 1 else 1) - 1
        elif final == "J" and numbers == [2]:
            self.cells = [[(" ", None, self.bg) for _ in range(COLUMNS)] for _ in range(ROWS)]
            self.sixel = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
        elif final == "m":
            self.sgr(numbers or [0])
        elif final == "c" and not private:
            self.replies += b"\x1b[?62;4;22c" if self.kind == "sixel" else b"\x1b[?62;22c"
        elif final == "S" and private and self.kind == "sixel" and len(numbers) >= 2:
            if numbers[0] == 1:
                self.replies += b"\x1b[?1;0;256S"
            elif numbers[0] == 2:
                self.replies += b"\x1b[?2;0;4096;4096S"

    def sgr(self, n):
        i = 0
        while i < len(n):
            v = n[i]
            if v == 0:
                self.fg = self.bg = None
            elif v in (38, 48) and i + 1 < len(n):
                colour = None
                if n[i + 1] == 2 and i + 4 < len(n):
                    colour = tuple(n[i + 2:i + 5])
                    i += 4
                elif n[i + 1] == 5 and i + 2 < len(n):
                    colour = palette256(n[i + 2])
                    i += 2
                if v == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            elif 30 <= v <= 37:
                self.fg = palette256(v - 30)
            elif 90 <= v <= 97:
                self.fg = palette256(v - 82)
            elif 40 <= v <= 47:
                self.bg = palette256(v - 40)
            elif 100 <= v <= 107:
                self.bg = palette256(v - 92)
            i += 1

    def apc(self, body):
        if not body.startswith(b"G"):
            return
        control, _, payload = body[1:].partition(b";")
        keys = dict(p.split(b"=", 1) for p in control.split(b",") if b"=" in p)
        if self.kind != "kitty":
            return
        if keys.get(b"a") == b"q":
            self.replies += b"\x1b_Gi=" + keys.get(b"i", b"0") + b";OK\x1b\\"
            return
        if keys.get(b"a") == b"d":
            self.images.clear()
            return
        if self.chunks is None:
            self.chunks = (keys, self.column, self.row, payload)
        else:
            first, column, row, data = self.chunks
            self.chunks = (first, column, row, data + payload)
        if keys.get(b"m") == b"1":
            return
        first, column, row, data = self.chunks
        self.chunks = None
        width, height = int(first[b"s"]), int(first[b"v"])
        image = Image.frombytes("RGB", (width, height), base64.b64decode(data))
        self.images[int(first[b"i"])] = (image, column, row)

    def dcs(self, body):
        if self.kind != "sixel" or b"q" not in body:
            return
        data = body[body.index(b"q") + 1:].decode("ascii")
        x0, y0 = self.column * CELL_W, self.row * CELL_H
        pixels = self.sixel.load()
        registers, current, x, y, i = {}, 0, 0, 0, 0

        def number():
            nonlocal i
            start = i
            while i < len(data) and data[i].isdigit():
                i += 1
            return int(data[start:i]) if i > start else 0

        def draw(bits, count):
            nonlocal x
            colour = registers.get(current, (0, 0, 0)) + (255,)
            for _ in range(count):
                for r in range(6):
                    if bits >> r & 1 and x0 + x < WIDTH and y0 + y + r < HEIGHT:
                        pixels[x0 + x, y0 + y + r] = colour
                x += 1

        while i < len(data):
            c = data[i]
            if c == '"':
                i += 1
                while i < len(data) and (data[i].isdigit() or data[i] == ";"):
                    i += 1
            elif c == "#":
                i += 1
                reg = number()
                if i < len(data) and data[i] == ";":
                    values = []
                    while i < len(data) and data[i] == ";":
                        i += 1
                        values.append(number())
                    registers[reg] = tuple((v * 255 + 50) // 100 for v in values[1:4])
                current = reg
            elif c == "!":
                i += 1
                count = number()
                draw(ord(data[i]) - 63, count)
                i += 1
            elif c == "$":
                x, i = 0, i + 1
            elif c == "-":
                x, y, i = 0, y + 6, i + 1
            elif "?" <= c <= "~":
                draw(ord(c) - 63, 1)
                i += 1
            else:
                i += 1

    def picture(self):
        out = Image.new("RGB", (WIDTH, HEIGHT), (0, 0, 0))
        draw = ImageDraw.Draw(out)
        for r, row in enumerate(self.cells):
            for c, (ch, fg, bg) in enumerate(row):
                x, y = c * CELL_W, r * CELL_H
                if bg is not None:
                    draw.rectangle([x, y, x + CELL_W - 1, y + CELL_H - 1], fill=bg)
                if ch == "\u2580" and fg is not None:
                    draw.rectangle([x, y, x + CELL_W - 1, y + CELL_H // 2 - 1], fill=fg)
        out.paste(self.sixel, (0, 0), self.sixel)
        for image, column, row in self.images.values():
            out.paste(image, (column * CELL_W, row * CELL_H))
        return out


def fax_page(path):
    """A page of a fax: a letter's heading, lines of text and a drawing."""
    page = Image.new("1", (1728, 2200), 1)
    draw = ImageDraw.Draw(page)
    try:
        big = ImageFont.truetype("DejaVuSans-Bold.ttf", 96)
        small = ImageFont.truetype("DejaVuSans.ttf", 40)
    except OSError:
        big = small = ImageFont.load_default()
    draw.text((140, 140), "FACSIMILE", font=big, fill=0)
    draw.line([(140, 280), (1588, 280)], fill=0, width=8)
    for n, line in enumerate(["To: the reading room", "From: the scanning desk",
                              "Pages: 1 of 1", "Re: the captures of last week"]):
        draw.text((140, 330 + n * 64), line, font=small, fill=0)
    for n in range(14):
        draw.text((140, 640 + n * 56),
                  "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod"[
                      :40 + (n * 7) % 30], font=small, fill=0)
    for r in range(10, 360, 30):
        draw.ellipse([1180 - r, 1700 - r, 1180 + r, 1700 + r], outline=0, width=5)
    draw.rectangle([140, 1440, 760, 1960], outline=0, width=8)
    for k in range(0, 620, 40):
        draw.line([(140 + k, 1960), (760, 1440 + k * 520 // 620)], fill=0, width=3)
    page.save(path)


def run(kind, nxview, dcx, work):
    terminal = Terminal(kind)
    master, slave = pty.openpty()
    # The window system tells the pixel size, as kitty, foot and xterm do.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, WIDTH, HEIGHT))
    env = {k: v for k, v in os.environ.items()
           if k not in ("TMUX", "TMUX_PANE", "STY", "KITTY_WINDOW_ID", "TERM_PROGRAM",
                        "COLORTERM", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
    if kind == "blocks":
        env["COLORTERM"] = "truecolor"
    trace = os.path.join(work, "trace-%s.txt" % kind)
    process = subprocess.Popen([nxview, "--display=terminal", "--trace=" + trace, dcx],
                               stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                               start_new_session=True, env=env, cwd=work)
    os.close(slave)

    def waits():
        try:
            with open(trace) as t:
                return t.read().count("key wait")
        except OSError:
            return 0

    # Reads what comes for the time given; true when something came.
    def pump(seconds):
        until = time.time() + seconds
        came = False
        while time.time() < until:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    return came
                came = True
                terminal.feed(data)
                if terminal.replies:
                    os.write(master, terminal.replies)
                    terminal.replies = b""
        return came

    # Until the program waits for its count-th key and nothing more comes
    # for a second (a loaded machine may still be drawing).
    def settle(count):
        until = time.time() + 60
        while waits() < count and time.time() < until:
            pump(0.1)
        while pump(1.0) and time.time() < until:
            pass

    settle(1)
    os.write(master, b"\x1bOP")  # F1: the help box
    settle(2)
    picture = terminal.picture()
    for _ in range(5):
        if process.poll() is not None:
            break
        os.write(master, b"\x1b")
        pump(0.5)
    process.wait(timeout=20)
    os.close(master)
    return picture


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args[0] if args else os.path.join(root, "build/default"))
    bin_dir = os.path.join(build, "bin")
    differ = 0
    with tempfile.TemporaryDirectory() as work:
        page = os.path.join(work, "page.png")
        fax_page(page)
        dcx = os.path.join(work, "fax.dcx")
        subprocess.run([os.path.join(bin_dir, "dcxmake"), dcx, page], check=True,
                       stdout=subprocess.DEVNULL)
        for kind in ("kitty", "sixel", "blocks"):
            name = "terminal-%s.png" % kind
            picture = run(kind, os.path.join(bin_dir, "nxview"), dcx, work)
            if not check:
                picture.save(os.path.join(root, "docs", name), optimize=True)
                print("wrote docs/" + name)
                continue
            committed = Image.open(os.path.join(root, "docs", name)).convert("RGB")
            if committed.size != picture.size or committed.tobytes() != picture.tobytes():
                print("docs/%s differs from what docs/terminal-screenshots.py makes now;" % name)
                print("run docs/terminal-screenshots.py and commit the pictures")
                differ += 1
    if check and differ == 0:
        print("docs/terminal-kitty.png, -sixel.png and -blocks.png are what the script makes")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
