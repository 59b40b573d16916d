#!/usr/bin/env python3
"""Joins GSHHG bin pieces (as dumped by `gmt coast -M`) into rings and lines.

usage: gshhg_rings.py rings|lines|steps W/E/S/N HEADER < dump > extract

The dump should cover whole bins around the box W/E/S/N; rings and lines that
leave the box are dropped, so no ring is cut open at its edge.

GSHHG stores each shoreline cut into pieces at the edges of its bins; a ring
is rebuilt by chaining pieces of one level whose end points meet. Rivers are
chained the same way into polylines. "steps" writes rings as "rings" does, marked
"steps", each point after a ring's first as its step from the one before in whole 1e-5
degrees, which keeps the full resolution's extract compact.
"""
import sys

DECIMALS = 5  # 1e-5 degree is about a metre


def read_pieces(stream):
    pieces, level, points = [], None, None
    for raw in stream:
        line = raw.strip()
        if not line:
            continue
        if line.startswith('>'):
            if points:
                pieces.append((level, points))
            level = int(line.rsplit('Level', 1)[1].split()[0])
            points = []
            continue
        lon, lat = line.split()[:2]
        point = (round(float(lon), DECIMALS), round(float(lat), DECIMALS))
        if not points or points[-1] != point:
            points.append(point)
    if points:
        pieces.append((level, points))
    return pieces


def chain(pieces, closed):
    """Chains pieces end to start (and, for lines, end to end) by level."""
    out = []
    by_level = {}
    for level, pts in pieces:
        by_level.setdefault(level, []).append(pts)
    for level in sorted(by_level):
        todo = by_level[level]
        starts = {}
        for i, pts in enumerate(todo):
            starts.setdefault(pts[0], []).append(i)
        used = [False] * len(todo)
        for i, pts in enumerate(todo):
            if used[i]:
                continue
            used[i] = True
            path = list(pts)
            while path[0] != path[-1] or len(path) < 3:
                nxt = [j for j in starts.get(path[-1], []) if not used[j]]
                if not nxt:
                    break
                used[nxt[0]] = True
                path.extend(todo[nxt[0]][1:])
            if closed:
                if path[0] != path[-1] and inside(path[0]) and inside(path[-1]):
                    sys.exit('gshhg_rings: level %d piece at %s does not close' % (level, path[0]))
                if path[0] == path[-1]:
                    path.pop()
            out.append((level, path))
    if not closed:
        out = join_lines(out)
    return out


def join_lines(lines):
    """Joins polylines of one level that touch at either end."""
    changed = True
    while changed:
        changed = False
        ends = {}
        for i, (level, pts) in enumerate(lines):
            ends.setdefault((level, pts[0]), []).append(i)
            ends.setdefault((level, pts[-1]), []).append(i)
        for (level, point), idx in ends.items():
            if len(idx) != 2 or idx[0] == idx[1]:
                continue
            a, b = lines[idx[0]][1], lines[idx[1]][1]
            if a[-1] != point:
                a.reverse()
            if b[0] != point:
                b.reverse()
            lines[idx[0]] = (level, a + b[1:])
            del lines[idx[1]]
            changed = True
            break
    return lines


def signed_area(pts):
    s = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        s += x0 * y1 - x1 * y0
    return s / 2


BOX = None


def inside(point):
    west, east, south, north = BOX
    return west <= point[0] <= east and south <= point[1] <= north


def main():
    global BOX
    kind, box, header = sys.argv[1], sys.argv[2], sys.argv[3]
    BOX = [float(v) for v in box.split('/')]
    items = chain(read_pieces(sys.stdin), kind != 'lines')
    items = [it for it in items if len(it[1]) >= (3 if kind == 'rings' else 2)
             and all(inside(p) for p in it[1])]
    steps = kind == 'steps'
    if steps:
        kind = 'rings'
    # Largest first, so the main islands lead the file; ties by first point keep it stable.
    if kind == 'rings':
        items.sort(key=lambda it: (-abs(signed_area(it[1])), it[1][0]))
        word = 'ring'
    else:
        items.sort(key=lambda it: (it[0], -len(it[1]), it[1][0]))
        word = 'line'
    fmt = '%.' + str(DECIMALS) + 'f %.' + str(DECIMALS) + 'f\n'
    out = sys.stdout
    out.write('# ' + header + '\n')
    for level, pts in items:
        out.write('%s %d %d%s\n' % (word, level, len(pts), ' steps' if steps else ''))
        if not steps:
            for lon, lat in pts:
                out.write(fmt % (lon, lat))
            continue
        out.write(fmt % pts[0])
        scale = 10 ** DECIMALS
        prev = [round(v * scale) for v in pts[0]]
        for point in pts[1:]:
            now = [round(v * scale) for v in point]
            out.write('%d %d\n' % (now[0] - prev[0], now[1] - prev[1]))
            prev = now


if __name__ == '__main__':
    main()
