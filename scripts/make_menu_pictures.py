#!/usr/bin/env python3
"""Writes resources/menu_pictures.dlg: the context-menu item pictures, one per command id at
16, 24 and 32 pixels (ids command, command + 1000, command + 2000). White is the background the
menu colour replaces. Run it again after changing a picture."""
import os

W = 'FFFFFF'
INK = '202020'
BLUE = '2060C0'
RED = 'C03030'
GREEN = '208040'
GRAY = '808080'


def canvas(n):
    return [[W] * n for _ in range(n)]


def rect(c, x0, y0, x1, y1, col, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                c[y][x] = col
            elif fill:
                c[y][x] = fill


def line(c, x0, y0, x1, y1, col):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        if 0 <= y < len(c) and 0 <= x < len(c):
            c[y][x] = col


def page(c, s, lines=True):
    n = len(c)
    rect(c, s(3), s(1), s(12), s(14), INK)
    if lines:
        for y in (4, 7, 10):
            line(c, s(5), s(y), s(10), s(y), GRAY)


def grid(c, s, col=INK):
    rect(c, s(1), s(3), s(14), s(12), col)
    for x in (5, 10):
        line(c, s(x), s(3), s(x), s(12), col)
    for y in (6, 9):
        line(c, s(1), s(y), s(14), s(y), col)


def mark(c, s, kind):
    # A small sign in the lower right corner telling what the command does.
    if kind == 'plus':
        line(c, s(11), s(13), s(15), s(13), GREEN)
        line(c, s(13), s(11), s(13), s(15), GREEN)
    elif kind == 'minus':
        line(c, s(10), s(13), s(15), s(13), RED)
    elif kind == 'check':
        line(c, s(10), s(12), s(12), s(14), GREEN)
        line(c, s(12), s(14), s(15), s(10), GREEN)
    elif kind == 'cross':
        line(c, s(10), s(10), s(15), s(15), RED)
        line(c, s(15), s(10), s(10), s(15), RED)
    elif kind == 'pen':
        line(c, s(9), s(15), s(15), s(9), BLUE)
    elif kind == 'dots':
        for x in (9, 12, 15):
            c[s(14)][s(x)] = INK


def picture(cmd, n):
    c = canvas(n)
    s = lambda v: min(n - 1, v * n // 16)
    cut, copy = {1}, {2}
    if cmd in cut:
        line(c, s(3), s(2), s(11), s(12), INK); line(c, s(12), s(2), s(4), s(12), INK)
        rect(c, s(1), s(11), s(5), s(15), RED); rect(c, s(10), s(11), s(14), s(15), RED)
    elif cmd in copy:
        rect(c, s(1), s(1), s(9), s(11), GRAY); rect(c, s(5), s(4), s(14), s(15), INK, W)
    elif cmd in (3, 20, 21, 22, 23, 24, 59, 60):
        rect(c, s(2), s(2), s(13), s(15), INK, 'E0C080'); rect(c, s(5), s(1), s(10), s(3), INK, GRAY)
        if cmd == 21:
            page(c, s, False)
    elif cmd == 4:
        line(c, s(3), s(14), s(8), s(2), INK); line(c, s(8), s(2), s(13), s(14), INK); line(c, s(5), s(9), s(11), s(9), INK)
    elif cmd in (5, 6, 7):
        for i, y in enumerate((3, 7, 11)):
            if cmd == 6:
                rect(c, s(2), s(y), s(3), s(y + 1), BLUE, BLUE)
            line(c, s(5 if cmd == 6 else 2), s(y), s(14), s(y), INK)
        if cmd == 7:
            rect(c, s(1), s(1), s(15), s(15), BLUE)
    elif cmd in (9, 19, 43, 44, 45, 46, 48, 49, 50, 51, 52, 55, 56, 57, 58):
        grid(c, s)
        if cmd in (43, 44, 45, 46):
            mark(c, s, 'plus')
        elif cmd in (55, 56, 57, 58):
            mark(c, s, 'minus')
        elif cmd == 19:
            mark(c, s, 'pen')
        elif cmd == 52:
            rect(c, s(5), s(6), s(10), s(9), BLUE, BLUE)
    elif cmd in (10, 22, 53):
        rect(c, s(1), s(2), s(14), s(13), INK, 'C0E0FF')
        line(c, s(2), s(12), s(6), s(7), GREEN); line(c, s(6), s(7), s(9), s(10), GREEN); line(c, s(9), s(10), s(13), s(5), GREEN)
        if cmd == 53:
            mark(c, s, 'pen')
    elif cmd in (11, 23, 18):
        rect(c, s(1), s(2), s(14), s(13), BLUE)
        line(c, s(4), s(6), s(11), s(6), GRAY); line(c, s(4), s(9), s(11), s(9), GRAY)
        if cmd == 18:
            mark(c, s, 'pen')
    elif 13 <= cmd <= 17 or 37 <= cmd <= 42:
        back = cmd in (16, 40, 41, 42)
        rect(c, s(4), s(4), s(11), s(11), BLUE, 'C0E0FF' if not back else W)
        for y in (2, 7, 13):
            line(c, s(1), s(y), s(14), s(y), GRAY if back else INK)
    elif cmd in (25, 33, 34):
        page(c, s)
        rect(c, s(1), s(0), s(14), s(15), BLUE)
    elif cmd in (26, 27, 28, 29, 35, 36):
        page(c, s, False)
        y = 3 if cmd in (26, 28, 35) else 12
        line(c, s(5), s(y), s(10), s(y), BLUE)
        mark(c, s, 'pen' if cmd in (26, 27) else 'plus' if cmd in (28, 29) else 'minus')
    elif cmd in (30, 31, 32):
        page(c, s, False)
        rect(c, s(6), s(10), s(9), s(12), INK, INK)
        mark(c, s, 'pen' if cmd == 30 else 'minus' if cmd == 31 else 'plus')
    elif cmd in (62, 63, 64, 65):
        page(c, s)
        mark(c, s, {62: 'pen', 63: 'check', 64: 'minus', 65: 'plus'}[cmd])
    elif cmd in (66, 67, 68):
        page(c, s)
        mark(c, s, {66: 'check', 67: 'cross', 68: 'dots'}[cmd])
    elif 69 <= cmd <= 72:
        rect(c, s(1), s(2), s(14), s(11), INK, 'FFF0A0')
        line(c, s(4), s(11), s(2), s(14), INK)
        mark(c, s, {69: 'plus', 70: 'pen', 71: 'minus', 72: 'dots'}[cmd])
    elif 73 <= cmd <= 75:
        line(c, s(1), s(12), s(14), s(12), INK)
        line(c, s(2), s(10), s(5), s(5), BLUE); line(c, s(5), s(5), s(8), s(10), BLUE); line(c, s(8), s(10), s(12), s(4), BLUE)
        mark(c, s, {73: 'plus', 74: 'pen', 75: 'minus'}[cmd])
    elif cmd == 76:
        rect(c, s(1), s(5), s(14), s(10), INK, W)
        line(c, s(3), s(7), s(3), s(8), INK)
    elif 77 <= cmd <= 79:
        page(c, s)
        c[s(3)][s(12)] = BLUE
        mark(c, s, {77: 'plus', 78: 'pen', 79: 'minus'}[cmd])
    elif cmd == 61:
        line(c, s(2), s(13), s(13), s(2), BLUE); line(c, s(2), s(2), s(13), s(13), GRAY)
        mark(c, s, 'pen')
    elif cmd == 54:
        mark(c, s, 'cross')
    else:
        page(c, s)
    return c


def main():
    out = ['# Context-menu item pictures: command id at 16 px, + 1000 at 24 px, + 2000 at 32 px.',
           '# Written by scripts/make_menu_pictures.py.']
    for cmd in range(1, 80):
        for base, n in ((0, 16), (1000, 24), (2000, 32)):
            out.append('bitmap %d %d %d' % (cmd + base, n, n))
            for row in picture(cmd, n):
                out.append('  ' + ' '.join(row))
            out.append('end')
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, '..', 'resources', 'menu_pictures.dlg'), 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
