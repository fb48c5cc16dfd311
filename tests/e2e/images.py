"""Pictures as the window test needs them: the window read back with xwd, the snapshot
tool's PNG files (through Pillow, Debian's python3-pil) and points files, and their
comparison."""

import struct

from PIL import Image

from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH


class Picture:
    """RGB bytes, three per pixel, row 0 at the top of the window."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, column, row):
        i = 3 * (row * self.width + column)
        return tuple(self.rgb[i:i + 3])

    def region(self, left, top, right, bottom):
        """The bytes of the rectangle [left, right) x [top, bottom)."""
        rows = []
        for row in range(top, bottom):
            start = 3 * (row * self.width + left)
            rows.append(bytes(self.rgb[start:start + 3 * (right - left)]))
        return b"".join(rows)


def _mask_byte(mask, byte_order_lsb):
    """Which byte of a 32-bit pixel an 8-bit mask selects, in memory order."""
    shift = {0xFF: 0, 0xFF00: 8, 0xFF0000: 16, 0xFF000000: 24}[mask]
    index = shift // 8
    return index if byte_order_lsb else 3 - index


def parse_xwd(data):
    """A ZPixmap xwd dump of a 24- or 32-bit TrueColor window."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32 or depth not in (24, 32):
        raise ValueError(f"unexpected xwd layout: format {pixmap_format}, depth {depth}, "
                         f"{bits_per_pixel} bits per pixel")
    start = header_size + 12 * ncolors
    pixels = data[start:start + bytes_per_line * height]
    if bytes_per_line != 4 * width:
        pixels = b"".join(pixels[r * bytes_per_line:r * bytes_per_line + 4 * width]
                          for r in range(height))
    lsb = byte_order == 0
    rgb = bytearray(3 * width * height)
    for channel, mask in enumerate((red_mask, green_mask, blue_mask)):
        rgb[channel::3] = pixels[_mask_byte(mask, lsb)::4]
    return Picture(width, height, rgb)


def read_png(path):
    """An 8-bit RGB PNG, as the snapshot tool writes it."""
    with Image.open(path) as image:
        if image.format != "PNG" or image.mode != "RGB":
            raise ValueError(f"{path}: a {image.format} picture in mode {image.mode}, not an "
                             "8-bit RGB PNG")
        return Picture(image.width, image.height, bytearray(image.tobytes()))


def parse_points(text):
    """What the points file says the frame covers: the set of pixel indices (row-major,
    row 0 at the top) inside the window, and the outlines as vertex triples."""
    covered = set()
    outlines = []
    for line in text.splitlines():
        parts = line.split()
        if parts[0] == "outline":
            v = [int(p) for p in parts[2:]]
            outlines.append([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])])
            continue
        x, y = int(parts[0]), int(parts[1])
        if 0 <= x < WINDOW_WIDTH and 0 <= y < WINDOW_HEIGHT:
            covered.add((WINDOW_HEIGHT - 1 - y) * WINDOW_WIDTH + x)
    return covered, outlines


def mismatches(window, expected, indices, tolerance=1):
    """The pixel indices among indices where some channel differs by more than tolerance."""
    a, b = window.rgb, expected.rgb
    bad = []
    for i in indices:
        j = 3 * i
        if (abs(a[j] - b[j]) > tolerance or abs(a[j + 1] - b[j + 1]) > tolerance
                or abs(a[j + 2] - b[j + 2]) > tolerance):
            bad.append(i)
    return bad


def distance_to_outline(index, outlines):
    """Distance in pixels from the centre of pixel index to the nearest outline edge, the
    edges running between the vertices' pixel centres."""
    px, py = index % WINDOW_WIDTH, WINDOW_HEIGHT - 1 - index // WINDOW_WIDTH
    best = float("inf")
    for tri in outlines:
        for k in range(3):
            (x0, y0), (x1, y1) = tri[k], tri[(k + 1) % 3]
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy)
                                                      / length2))
            ex, ey = x0 + t * dx - px, y0 + t * dy - py
            best = min(best, (ex * ex + ey * ey) ** 0.5)
    return best


def describe(picture, indices, limit=5):
    out = []
    for i in indices[:limit]:
        out.append(f"(column {i % picture.width}, row {i // picture.width}) "
                   f"= {picture.pixel(i % picture.width, i // picture.width)}")
    return "; ".join(out)
