#!/usr/bin/env python3
"""Writes resources/language_marks.dlg: the two marks the language dialog draws before the
languages of the owner's two lists, at 16, 24 and 32 pixels (ids 301/302, 1301/1302 and
2301/2302). Run it again after changing a mark."""
import os

W = 'FFFFFF'
GREEN = '208040'
BLUE = '2060C0'


def line(c, x0, y0, x1, y1, col, width):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    n = len(c)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dy in range(width):
            if 0 <= y + dy < n and 0 <= x < n:
                c[y + dy][x] = col


def mark(kind, n):
    c = [[W] * n for _ in range(n)]
    s = lambda v: round(v * n / 16)
    width = max(1, n // 12)
    if kind == 1:  # a check mark: the owner checks these languages
        line(c, s(3), s(8), s(6), s(11), GREEN, width)
        line(c, s(6), s(11), s(13), s(4), GREEN, width)
    else:  # an open book: the owner has a dictionary for these
        line(c, s(2), s(4), s(8), s(5), BLUE, width)
        line(c, s(8), s(5), s(14), s(4), BLUE, width)
        line(c, s(2), s(4), s(2), s(12), BLUE, width)
        line(c, s(14), s(4), s(14), s(12), BLUE, width)
        line(c, s(2), s(12), s(8), s(13), BLUE, width)
        line(c, s(8), s(13), s(14), s(12), BLUE, width)
        line(c, s(8), s(5), s(8), s(13), BLUE, width)
    return c


def main():
    out = ['# The language dialog\'s list marks: 301 and 302 at 16 px, + 1000 at 24 px, + 2000 at 32 px.',
           '# Written by scripts/make_language_marks.py.']
    for base, n in ((0, 16), (1000, 24), (2000, 32)):
        for kind in (1, 2):
            out.append('bitmap %d %d %d' % (base + 300 + kind, n, n))
            for row in mark(kind, n):
                out.append('  ' + ' '.join(row))
            out.append('end')
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, '..', 'resources', 'language_marks.dlg'), 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
