#!/usr/bin/env python3
"""Cuts New Zealand out of Natural Earth's shaded relief (earth.jpg, 2 arc minutes a
pixel, outer edges at 180 W, 180 E, 90 N, 90 S) into a binary PGM with its bounds.

usage: relief.py EARTH_JPG W/E/S/N HEADER > relief.pgm   (needs djpeg)
"""
import subprocess
import sys

PER_DEGREE = 30


def main():
    src, box, header = sys.argv[1], sys.argv[2], sys.argv[3]
    west, east, south, north = (float(v) for v in box.split('/'))
    x0, x1 = round((west + 180) * PER_DEGREE), round((east + 180) * PER_DEGREE)
    y0, y1 = round((90 - north) * PER_DEGREE), round((90 - south) * PER_DEGREE)
    # djpeg starts a crop on a block boundary, so ask from there and trim the rest.
    bx = x0 - x0 % 16
    pnm = subprocess.run(['djpeg', '-grayscale', '-crop', '%dx%d+%d+%d' % (x1 - bx, y1 - y0, bx, y0),
                          '-pnm', src], check=True, stdout=subprocess.PIPE).stdout
    magic, size, maxval, data = pnm.split(b'\n', 3)
    if magic != b'P5' or maxval != b'255':
        sys.exit('relief.py: djpeg gave no 8-bit PGM')
    width, height = (int(v) for v in size.split())
    if height != y1 - y0 or width != x1 - bx:
        sys.exit('relief.py: djpeg gave %dx%d' % (width, height))
    rows = [data[r * width + (x0 - bx): r * width + (x1 - bx)] for r in range(height)]
    out = sys.stdout.buffer
    out.write(b'P5\n# ' + header.encode() + b'\n')
    out.write(('# bounds %.5f %.5f %.5f %.5f\n' % (west, east, south, north)).encode())
    out.write(b'%d %d\n255\n' % (x1 - x0, y1 - y0))
    out.write(b''.join(rows))


if __name__ == '__main__':
    main()
