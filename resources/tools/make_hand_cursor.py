#!/usr/bin/env python3
# Copyright 2026 Harrowfen. All rights reserved.
#
# Draws the hand pointer shown over push buttons and writes it as a Windows cursor file
# (32x32, 32 bits per pixel with alpha plus the AND mask). Usage: make_hand_cursor.py OUT.CUR
import struct
import sys

# X outline, o fill, . transparent. The hot spot is the tip of the pointing finger.
HAND = """
.......XX.......
......XooX......
......XooX......
......XooX......
......XooX......
......XooXXX....
......XooXooXXX.
......XooXooXooXX.
...XX.XooXooXooXoX
..XooXXooooooooXoX
..XoooXooooooooooX
...XooXooooooooooX
....XoXooooooooooX
....XooooooooooooX
.....XoooooooooooX
.....XooooooooooX
......XoooooooooX
......XoooooooooX
.......XooooooooX
.......XooooooooX
.......XXXXXXXXXX
"""
SIZE = 32
LEFT, TOP = 4, 1
HOT_X, HOT_Y = LEFT + 7, TOP + 0


def pixels():
    grid = [[None] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(HAND.strip("\n").splitlines()):
        for x, ch in enumerate(row):
            if ch == "X":
                grid[TOP + y][LEFT + x] = (0, 0, 0)
            elif ch == "o":
                grid[TOP + y][LEFT + x] = (255, 255, 255)
    return grid


def cursor_bytes():
    grid = pixels()
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bitmap rows run bottom-up
        bits = 0
        for x in range(SIZE):
            p = grid[y][x]
            if p is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                xor += bytes((p[2], p[1], p[0], 255))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOT_X, HOT_Y, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(cursor_bytes())
