"""Screenshots of the program tests as pixel maps, and how much two of them differ."""
import subprocess


def load(path):
    """The picture's pixels by (x, y) as (r, g, b), read through ImageMagick."""
    ppm = subprocess.run(["convert", path, "-colorspace", "sRGB", "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    _, size, _, data = ppm.split(b"\n", 3)
    width, height = (int(v) for v in size.split())
    return {(i % width, i // width): (data[3 * i], data[3 * i + 1], data[3 * i + 2]) for i in range(width * height)}


def changed(a, b, box):
    """Pixels of the box (left, top, right, bottom) whose colours differ by more than 24."""
    l, t, r, bt = box
    return sum(1 for y in range(t, bt) for x in range(l, r) if max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) > 24)
