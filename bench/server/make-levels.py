#!/usr/bin/env python3
"""Writes N distinct, playable level files for load tests of the level
server: make-levels.py N FOLDER [AUTHORS]. Each has a start, a finish, the
beaten mark and a wall pattern that encodes its number; titles are drawn
from a small word list so title searches match many levels."""
import os
import random
import struct
import sys

WORDS = ("Amber Bramble Cedar Dune Ember Fern Grove Harbor Ivy Juniper Knoll Lantern "
         "Meadow Nettle Orchard Pebble Quarry River Sorrel Thistle Umber Valley Willow "
         "Yarrow Zephyr Cliffs Caves Bridges Peaks Gardens Tunnels Towers").split()
FINISH, WALL, START = 1, 2, 4
WIDTH, HEIGHT = 24, 12


def checksum(data, seed=47):
    h = seed
    for b in data:
        q = int(h / (1 << 29))
        h = ((((2 * h + 1) ^ (b * 256)) * 2) + q) & 0xFFFFFFFF
        if h >= 1 << 31:
            h -= 1 << 32
    return h


def level_bytes(number, title, author):
    cells = bytearray(WIDTH * HEIGHT)
    for bit in range(40):
        if number >> bit & 1:
            cells[(1 + bit // 20) * 2 * WIDTH + 2 + bit % 20] = WALL
    cells[(HEIGHT - 1) * WIDTH] = START
    cells[HEIGHT * WIDTH - 1] = FINISH
    texts = title.encode() + b"\0" + b"\0" + author.encode() + b"\0"
    data_offset = 31 + len(texts) + 8
    head = b"ZQ\0" + struct.pack("<7i", data_offset, 0, 0, 0, 0, 0, 0)
    body = head + texts + struct.pack("<2i", 1, 0) + struct.pack("<2i", WIDTH, HEIGHT) + bytes(cells)
    return body + struct.pack("<i", checksum(body))


def main():
    count, folder = int(sys.argv[1]), sys.argv[2]
    authors = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    for n in range(1, count + 1):
        title = " ".join(rng.choice(WORDS) for _ in range(3)) + " %d" % n
        with open(os.path.join(folder, "%06d.qlv" % n), "wb") as out:
            out.write(level_bytes(n, title, "author%d" % (n % authors)))


main()
