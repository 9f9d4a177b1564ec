"""Screenshots of the program tests as pixel maps, and how much two of them differ."""
import subprocess


def load(path):
    """The picture's pixels by (x, y) as (r, g, b), read through ImageMagick."""
    out = subprocess.run(["convert", path, "-colorspace", "sRGB", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    pixels = {}
    for line in out.splitlines()[1:]:
        where, _, rest = line.partition(":")
        x, y = (int(v) for v in where.split(","))
        rgb = rest.split("(")[1].split(")")[0].split(",")[:3]
        pixels[x, y] = tuple(int(float(v)) for v in rgb)
    return pixels


def changed(a, b, box):
    """Pixels of the box (left, top, right, bottom) whose colours differ by more than 24."""
    l, t, r, bt = box
    return sum(1 for y in range(t, bt) for x in range(l, r) if max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) > 24)
