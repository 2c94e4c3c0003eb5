"""Counts the pixels of one colour in an X window dump (xwd, 24 or 32 bits per pixel).

    python3 xwd_colour_count.py FILE RRGGBB
"""
import struct
import sys


def count_colour(path, rgb):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    colour_count = fields[19]
    if bits_per_pixel not in (24, 32):
        raise SystemExit(f"unsupported depth: {bits_per_pixel} bits per pixel")

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift_of(m) for m in (red_mask, green_mask, blue_mask)]
    want = ((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)
    endian = "little" if byte_order == 0 else "big"
    step = bits_per_pixel // 8
    pixels = data[header_size + colour_count * 12:]
    found = 0
    for y in range(height):
        row = pixels[y * bytes_per_line:(y * bytes_per_line) + width * step]
        for x in range(0, len(row), step):
            value = int.from_bytes(row[x:x + step], endian)
            if ((value >> shifts[0]) & 0xFF, (value >> shifts[1]) & 0xFF,
                    (value >> shifts[2]) & 0xFF) == want:
                found += 1
    return found


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    print(count_colour(sys.argv[1], int(sys.argv[2], 16)))
