#!/usr/bin/env python3
"""Turns a `gmt grdcontour -D` dump into contour lines with their height.

usage: contours.py HEADER < dump > extract
"""
import sys


def main():
    header = sys.argv[1]
    lines, height, points = [], None, None
    for raw in sys.stdin:
        line = raw.strip()
        if not line:
            continue
        if line.startswith('>'):
            if points and len(points) >= 2:
                lines.append((height, points))
            height = int(round(float(line[1:].split()[0])))
            points = []
            continue
        lon, lat = line.split()[:2]
        point = (round(float(lon), 5), round(float(lat), 5))
        if not points or points[-1] != point:
            points.append(point)
    if points and len(points) >= 2:
        lines.append((height, points))
    lines.sort(key=lambda it: (it[0], -len(it[1]), it[1][0]))
    out = sys.stdout
    out.write('# ' + header + '\n')
    for height, pts in lines:
        out.write('contour %d %d\n' % (height, len(pts)))
        for lon, lat in pts:
            out.write('%.5f %.5f\n' % (lon, lat))


if __name__ == '__main__':
    main()
