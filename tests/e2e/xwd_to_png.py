#!/usr/bin/env python3
"""Converts a TrueColor XWD screen dump of 24 or 32 bits a pixel (as
`xwd -root` writes it) to PNG, with the standard library only.  Usage: xwd_to_png.py IN.xwd OUT.png"""
import struct
import sys
import zlib


def read_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise ValueError("not an XWD version 7 file")
    byte_order = fields[7]
    bits_per_pixel = fields[11]
    bytes_per_line = fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    width, height = fields[20], fields[21]
    if bits_per_pixel not in (24, 32) or bytes_per_line < bits_per_pixel // 8 * width:
        raise ValueError("only pixels of 24 or 32 bits are handled, not %d" % bits_per_pixel)
    pixel_bytes = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    endian = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = bytearray(b"\x00")  # PNG filter type: none
        for x in range(width):
            at = start + pixel_bytes * x
            p = int.from_bytes(data[at:at + pixel_bytes], endian)
            line += bytes(((p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs))
        rows.append(bytes(line))
    return width, height, b"".join(rows)


def write_png(path, width, height, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        width, height, raw = read_xwd(f.read())
    write_png(sys.argv[2], width, height, raw)


if __name__ == "__main__":
    main()
