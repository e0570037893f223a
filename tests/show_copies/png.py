"""Reads the pixels of a PNG file as a browser's screenshot writes it: 8 bits
a channel, RGB or RGBA, not interlaced. Decoded by python3-pil where it is
installed (ten times faster), else by the few lines below, enough for a test
to look at a picture without a library for it."""

import io
import struct
import zlib

try:
    from PIL import Image as pillow
except ImportError:
    pillow = None

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def paeth(left, up, corner):
    guess = left + up - corner
    to_left, to_up, to_corner = abs(guess - left), abs(guess - up), abs(guess - corner)
    if to_left <= to_up and to_left <= to_corner:
        return left
    return up if to_up <= to_corner else corner


def unfilter(kind, line, prior, step):
    """Undoes one row's filter in place; step is the bytes of one pixel."""
    size = len(line)
    if kind == 1:
        for at in range(step, size):
            line[at] = (line[at] + line[at - step]) & 0xff
    elif kind == 2:
        line[:] = bytes((a + b) & 0xff for a, b in zip(line, prior))
    elif kind == 3:
        for at in range(size):
            left = line[at - step] if at >= step else 0
            line[at] = (line[at] + ((left + prior[at]) >> 1)) & 0xff
    elif kind == 4:
        for at in range(size):
            if at >= step:
                line[at] = (line[at] + paeth(line[at - step], prior[at], prior[at - step])) & 0xff
            else:
                line[at] = (line[at] + prior[at]) & 0xff
    elif kind != 0:
        raise ValueError("a row with filter %d" % kind)


class Image:
    def __init__(self, data):
        if not data.startswith(SIGNATURE):
            raise ValueError("not a PNG file")
        if pillow is not None:
            picture = pillow.open(io.BytesIO(data)).convert("RGB")
            (self.width, self.height), self.step = picture.size, 3
            raw, stride = picture.tobytes(), self.width * 3
            self.rows = [raw[y * stride:(y + 1) * stride] for y in range(self.height)]
            return
        at, packed = len(SIGNATURE), []
        header = None
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            at += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                packed.append(body)
            elif kind == b"IEND":
                break
        if header is None:
            raise ValueError("a PNG file without its header")
        self.width, self.height, depth, colour, _, _, interlace = header
        if depth != 8 or colour not in (2, 6) or interlace:
            raise ValueError("a PNG of depth %d, colour type %d, interlace %d: only 8-bit "
                             "RGB or RGBA, not interlaced, is read" % (depth, colour, interlace))
        self.step = 3 if colour == 2 else 4
        raw = zlib.decompress(b"".join(packed))
        stride = self.width * self.step
        self.rows = []
        prior = bytearray(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            line = bytearray(raw[start + 1:start + 1 + stride])
            unfilter(raw[start], line, prior, self.step)
            self.rows.append(line)
            prior = line

    def pixel(self, x, y):
        """The (red, green, blue) at x, y."""
        at = x * self.step
        return tuple(self.rows[y][at:at + 3])

    def count(self, colour, left=0, top=0, right=None, bottom=None, within=24):
        """How many pixels in the rectangle are within a distance of colour."""
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        found = 0
        for y in range(max(0, top), min(self.height, bottom)):
            for x in range(max(0, left), min(self.width, right)):
                if near(self.pixel(x, y), colour, within):
                    found += 1
        return found


def near(one, other, within=24):
    return all(abs(a - b) <= within for a, b in zip(one, other))


def colour(hex_colour):
    """(red, green, blue) of "#rrggbb"."""
    return tuple(bytes.fromhex(hex_colour.lstrip("#")))


def read(path):
    with open(path, "rb") as file:
        return Image(file.read())
