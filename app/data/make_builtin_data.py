#!/usr/bin/env python3
"""Makes the program's built-in data: the default picture and the icon.

    python3 app/data/make_builtin_data.py [output folder]

Writes, into the folder of this script unless another is given:
  default_picture.bmp  1024 x 1024, 32 bits per pixel, uncompressed, rows
                       bottom-up, 4,194,358 bytes; the fourth byte of every
                       pixel is 255. A dusk over dunes and a city skyline,
                       calm and dark on the left where the game's menu sits.
  orvanel.ico          eight images (16 and 32 pixels at 4 and 8 bits per
                       pixel with palettes; 16, 24, 32 and 48 pixels at 32
                       bits per pixel), uncompressed, with AND masks:
                       22,246 bytes. A sun setting over a dune, on a rounded
                       tile.

Python 3 standard library only. The output depends on nothing but this file
(fixed random seeds). The build does not run it; its output is committed.
"""

import math
import os
import random
import struct
import sys

# ---------------------------------------------------------------------------
# Small helpers.


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class ValueNoise1D:
    """Smooth 1-D value noise with a fixed seed, period 256 lattice cells."""

    def __init__(self, seed):
        rng = random.Random(seed)
        self.values = [rng.random() for _ in range(256)]

    def __call__(self, x):
        i = math.floor(x)
        f = x - i
        a = self.values[i & 255]
        b = self.values[(i + 1) & 255]
        return a + (b - a) * f * f * (3.0 - 2.0 * f)

    def fbm(self, x, octaves=4):
        total, amplitude, norm = 0.0, 1.0, 0.0
        for _ in range(octaves):
            total += amplitude * self(x)
            norm += amplitude
            amplitude *= 0.5
            x *= 2.03
        return total / norm


# ---------------------------------------------------------------------------
# The default picture.

SIZE = 1024
HORIZON = 0.705  # where the far dunes meet the sky, as a fraction of the height
SUN = (0.715, 0.672)  # centre, as fractions of width and height
SUN_RADIUS = 0.043

SKY_STOPS = [  # (height fraction, colour)
    (0.00, (9, 11, 30)),
    (0.28, (24, 23, 60)),
    (0.48, (64, 38, 86)),
    (0.60, (150, 66, 86)),
    (0.68, (226, 118, 70)),
    (0.72, (250, 168, 92)),
]


def sky_colour(v):
    for (v0, c0), (v1, c1) in zip(SKY_STOPS, SKY_STOPS[1:]):
        if v <= v1:
            return mix(c0, c1, smoothstep(v0, v1, v))
    return SKY_STOPS[-1][1]


def make_ridges():
    """Per column: the tops (height fractions) of the far dunes, the near
    dunes and the foreground dune."""
    far_noise, near_noise, front_noise = ValueNoise1D(11), ValueNoise1D(23), ValueNoise1D(37)
    far, near, front = [], [], []
    for x in range(SIZE):
        u = x / (SIZE - 1)
        far.append(HORIZON - 0.028 * far_noise.fbm(u * 5.0 + 3.0) - 0.010 * math.sin(u * 9.0))
        near.append(0.775 - 0.055 * near_noise.fbm(u * 2.2 + 7.0) + 0.03 * math.sin(u * 3.1 + 0.6))
        # The foreground dune rises gently on the left and sinks to the right.
        front.append(0.90 - 0.07 * (1.0 - u) ** 1.5 - 0.02 * front_noise.fbm(u * 3.0 + 1.0))
    return far, near, front


def make_skyline(rng, start, low, rise_min, rise_max, windows):
    """Per column: the top (height fraction) of a row of buildings, or None,
    and the lit window pixels (a dict from (x, y) to brightness)."""
    tops = [None] * SIZE
    lit = {}
    x = int(SIZE * start)
    while x < SIZE:
        width = rng.randint(14, 46)
        u = x / SIZE
        # Low at the city's left edge, tallest a little right of the sun.
        rise = smoothstep(start, start + 0.22, u) * (1.0 - 0.45 * smoothstep(0.88, 1.0, u))
        top = low - rise * rng.uniform(rise_min, rise_max)
        for xx in range(x, min(x + width, SIZE)):
            tops[xx] = top
        if width > 26 and rng.random() < 0.35:  # a narrower upper storey
            inset = width // 4
            upper = top - rng.uniform(0.015, 0.04)
            for xx in range(x + inset, min(x + width - inset, SIZE)):
                tops[xx] = upper
        elif width > 20 and rng.random() < 0.3:  # a mast
            mast_x = x + width // 2
            if mast_x < SIZE:
                tops[mast_x] = top - rng.uniform(0.02, 0.05)
        if windows:  # a few warm lights in a grid
            for wy in range(int(top * SIZE) + 5, int(0.93 * SIZE), 7):
                for wx in range(x + 3, x + width - 3, 6):
                    if wx < SIZE and rng.random() < 0.085:
                        warmth = rng.uniform(0.55, 1.0)
                        for dy in range(3):
                            for dx in range(2):
                                lit[(wx + dx, wy + dy)] = warmth
        x += width + rng.randint(0, 4)
    return tops, lit


def make_stars(rng):
    stars = {}
    for _ in range(900):
        x = rng.randrange(SIZE)
        v = rng.random() ** 1.7 * 0.55  # more stars high up
        y = int(v * SIZE)
        brightness = rng.uniform(0.15, 0.9) * (1.0 - smoothstep(0.25, 0.55, v))
        stars[(x, y)] = max(stars.get((x, y), 0.0), brightness)
        if brightness > 0.7:  # a soft cross on the brightest
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                key = ((x + dx) % SIZE, min(max(y + dy, 0), SIZE - 1))
                stars[key] = max(stars.get(key, 0.0), brightness * 0.3)
    return stars


def cloud_density(u, v, noise_a, noise_b):
    """Thin streaks of cloud across the sunset, in three bands."""
    density = 0.0
    for centre, thickness, shift, strength in ((0.545, 0.010, 0.0, 0.8), (0.595, 0.007, 40.0, 0.6),
                                                (0.635, 0.005, 90.0, 0.45)):
        wobble = 0.012 * (noise_b(u * 6.0 + shift) - 0.5)
        band = math.exp(-(((v - centre - wobble) / thickness) ** 2))
        breaks = smoothstep(0.42, 0.75, noise_a.fbm(u * 7.0 + shift, 3))
        density += strength * band * breaks
    return clamp(density)


def render_picture():
    rng = random.Random(2024)
    far, near, front = make_ridges()
    back_tops, _ = make_skyline(random.Random(7), 0.47, 0.78, 0.10, 0.23, windows=False)
    tops, lit = make_skyline(rng, 0.40, 0.80, 0.07, 0.19, windows=True)
    stars = make_stars(rng)
    noise_a, noise_b = ValueNoise1D(5), ValueNoise1D(6)
    grain = random.Random(99)

    sky_rows = [sky_colour(y / (SIZE - 1)) for y in range(SIZE)]
    far_colour = (118, 58, 84)
    near_colour = (52, 26, 50)
    city_colour = (16, 12, 24)
    front_colour = (10, 8, 14)
    glow_colour = (255, 176, 96)

    pixels = bytearray(SIZE * SIZE * 4)
    for y in range(SIZE):
        v = y / (SIZE - 1)
        sky = sky_rows[y]
        for x in range(SIZE):
            u = x / (SIZE - 1)
            dx = (u - SUN[0]) * 1.0
            dy = (v - SUN[1]) * 1.0
            d = math.sqrt(dx * dx + dy * dy)

            # Sky, sun, glow, clouds and stars.
            c = sky
            glow = 0.55 * math.exp(-d / 0.07) + 0.30 * math.exp(-d / 0.22)
            c = mix(c, glow_colour, clamp(glow))
            disc = 1.0 - smoothstep(SUN_RADIUS - 0.002, SUN_RADIUS + 0.002, d)
            c = mix(c, (255, 232, 184), disc)
            clouds = cloud_density(u, v, noise_a, noise_b)
            if clouds > 0.0:
                rim = math.exp(-d / 0.12)
                cloud = mix((58, 30, 62), (255, 150, 98), clamp(rim * 1.3))
                c = mix(c, cloud, clouds * 0.85)
            star = stars.get((x, y))
            if star:
                c = mix(c, (235, 235, 255), star)

            # Far dunes in the haze of the horizon.
            coverage = clamp((v - far[x]) * SIZE)
            if coverage > 0.0:
                haze = math.exp(-max(v - far[x], 0.0) / 0.04)
                ridge = mix(far_colour, (224, 128, 88), 0.55 * haze * (0.4 + 0.6 * math.exp(-abs(dx) / 0.2)))
                c = mix(c, ridge, coverage)

            # The city's far row, pale in the haze.
            top = back_tops[x]
            if top is not None and v >= top:
                c = mix((74, 38, 68), (168, 82, 80), 0.45 * math.exp(-abs(dx) / 0.15))

            # The city, standing on the near dunes.
            top = tops[x]
            if top is not None and v >= top:
                window = lit.get((x, y))
                building = city_colour if window is None else mix(city_colour, (255, 196, 120), window)
                # Mist at the foot of the buildings.
                building = mix(building, (92, 44, 70), 0.35 * smoothstep(top + 0.02, 0.86, v) * (1.0 - (window or 0)))
                c = building

            # Near dunes with a warm rim where they face the sun.
            coverage = clamp((v - near[x]) * SIZE)
            if coverage > 0.0:
                depth = v - near[x]
                rim = math.exp(-depth / 0.004) * (0.25 + 0.75 * math.exp(-abs(dx) / 0.18))
                dune = mix(near_colour, (236, 128, 76), 0.75 * rim)
                dune = mix(dune, (30, 16, 32), smoothstep(0.0, 0.12, depth))
                c = mix(c, dune, coverage)

            # The foreground dune, nearly black.
            coverage = clamp((v - front[x]) * SIZE)
            if coverage > 0.0:
                depth = v - front[x]
                rim = math.exp(-depth / 0.003) * 0.35 * math.exp(-abs(dx) / 0.25)
                dune = mix(front_colour, (200, 104, 70), rim)
                c = mix(c, dune, coverage)

            # Calm and dark on the left, where the menu text sits; a soft
            # vignette all round.
            shade = 0.50 + 0.50 * smoothstep(0.02, 0.48, u)
            cx, cy = u - 0.55, v - 0.5
            shade *= 1.0 - 0.35 * clamp((cx * cx + cy * cy) * 1.6)

            # Fine grain, mostly in brightness.
            g = grain.gauss(0.0, 1.6)
            offset = (y * SIZE + x) * 4
            pixels[offset + 0] = int(clamp(c[2] * shade + g + grain.uniform(-0.5, 0.5), 0, 255) + 0.5)
            pixels[offset + 1] = int(clamp(c[1] * shade + g, 0, 255) + 0.5)
            pixels[offset + 2] = int(clamp(c[0] * shade + g, 0, 255) + 0.5)
            pixels[offset + 3] = 255
    return pixels


def bmp_bytes(width, height, top_down_bgra):
    """A 32-bit BI_RGB BMP, rows stored bottom-up."""
    row = width * 4
    image_size = row * height
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + image_size, 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, image_size, 2835, 2835, 0, 0)
    rows = [top_down_bgra[y * row:(y + 1) * row] for y in range(height)]
    return header + info + b"".join(reversed(rows))


# ---------------------------------------------------------------------------
# The icon.

ICON_IMAGES = [(16, 4), (32, 4), (16, 8), (32, 8), (16, 32), (24, 32), (32, 32), (48, 32)]


def emblem_sample(x, y):
    """Colour (r, g, b) and coverage (0 or 1) of the emblem at (x, y) in 0..1."""
    # A rounded tile.
    radius = 0.2
    qx = max(abs(x - 0.5) - (0.5 - radius), 0.0)
    qy = max(abs(y - 0.5) - (0.5 - radius), 0.0)
    if qx * qx + qy * qy > radius * radius:
        return (0.0, 0.0, 0.0), 0.0
    horizon = 0.64
    sun_x, sun_r = 0.5, 0.27
    dune = 0.70 + 0.09 * math.sin((x - 0.1) * 3.4) - 0.05 * x
    if y > dune:  # the dune in front
        return mix((38, 20, 44), (14, 10, 22), smoothstep(dune, 1.0, y)), 1.0
    d = math.hypot(x - sun_x, y - horizon)
    if d < sun_r and y < horizon:  # the half sun
        return mix((255, 236, 150), (255, 140, 60), smoothstep(0.0, sun_r, horizon - y) * 0.2 + d / sun_r * 0.8), 1.0
    if y >= horizon:  # the plain between sun and dune
        return (120, 52, 70), 1.0
    sky = mix((34, 30, 84), (214, 96, 82), smoothstep(0.05, horizon, y))
    glow = math.exp(-max(d - sun_r, 0.0) / 0.09) * 0.45
    return mix(sky, (255, 170, 90), glow), 1.0


def render_emblem(size, samples=6):
    """size x size straight-alpha RGBA floats, top row first."""
    out = []
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    colour, cover = emblem_sample((px + (sx + 0.5) / samples) / size,
                                                  (py + (sy + 0.5) / samples) / size)
                    r += colour[0] * cover
                    g += colour[1] * cover
                    b += colour[2] * cover
                    a += cover
            if a > 0.0:
                out.append((r / a, g / a, b / a, a / (samples * samples)))
            else:
                out.append((0.0, 0.0, 0.0, 0.0))
    return out


def median_cut(colours, count):
    """`count` colours that stand for `colours` (lists of r, g, b)."""
    boxes = [list(colours)]
    while len(boxes) < count:
        best, best_range, channel = None, -1.0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                values = [c[ch] for c in box]
                spread = max(values) - min(values)
                if spread > best_range:
                    best, best_range, channel = i, spread, ch
        if best is None or best_range <= 0.0:
            break
        box = sorted(boxes.pop(best), key=lambda c: c[channel])
        half = len(box) // 2
        boxes += [box[:half], box[half:]]
    return [tuple(sum(c[ch] for c in box) / len(box) for ch in range(3)) for box in boxes]


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((palette[i][ch] - colour[ch]) ** 2 for ch in range(3)))


def to_byte(value):
    return int(clamp(value, 0.0, 255.0) + 0.5)


def and_mask(size, opaque):
    """1 bit per pixel, 1 = transparent, rows bottom-up padded to 4 bytes."""
    stride = (size + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if not opaque[y * size + x]:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def dib_entry(size, bits):
    pixels = render_emblem(size)
    info = lambda image_bytes: struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0, 0, 0)
    if bits == 32:
        opaque = [p[3] > 0.0 for p in pixels]
        xor = bytearray()
        for y in reversed(range(size)):
            for x in range(size):
                r, g, b, a = pixels[y * size + x]
                xor += bytes((to_byte(b), to_byte(g), to_byte(r), to_byte(a * 255.0))) if a > 0.0 else bytes(4)
        mask = and_mask(size, opaque)
        return info(len(xor) + len(mask)) + bytes(xor) + mask

    # Palette images: entry 0 is black, which transparent pixels use.
    opaque = [p[3] >= 0.5 for p in pixels]
    count = 1 << bits
    palette = [(0.0, 0.0, 0.0)] + median_cut([p[:3] for p, o in zip(pixels, opaque) if o], count - 1)
    palette += [(0.0, 0.0, 0.0)] * (count - len(palette))
    palette_bytes = b"".join(bytes((to_byte(c[2]), to_byte(c[1]), to_byte(c[0]), 0)) for c in palette)
    stride = (size * bits + 31) // 32 * 4
    xor = bytearray()
    for y in reversed(range(size)):
        indexes = [nearest(palette[1:], pixels[y * size + x][:3]) + 1 if opaque[y * size + x] else 0
                   for x in range(size)]
        row = bytearray(stride)
        for x, index in enumerate(indexes):
            if bits == 8:
                row[x] = index
            else:
                row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor += row
    mask = and_mask(size, opaque)
    return info(len(xor) + len(mask)) + palette_bytes + bytes(xor) + mask


def ico_bytes():
    entries = [dib_entry(size, bits) for size, bits in ICON_IMAGES]
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    directory = b""
    for (size, bits), entry in zip(ICON_IMAGES, entries):
        colours = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(entry), offset)
        offset += len(entry)
    return header + directory + b"".join(entries)


# ---------------------------------------------------------------------------


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    icon = ico_bytes()
    assert len(icon) == 22246, len(icon)
    with open(os.path.join(folder, "orvanel.ico"), "wb") as f:
        f.write(icon)
    picture = bmp_bytes(SIZE, SIZE, render_picture())
    assert len(picture) == 4194358, len(picture)
    with open(os.path.join(folder, "default_picture.bmp"), "wb") as f:
        f.write(picture)


if __name__ == "__main__":
    main()
