#!/usr/bin/env python3
"""Rebuilds the binary files of data/: the three chat smileys, the new-message chime and help.chm.

    python3 scripts/make-data-assets.py [gifs] [wav] [chm]     (no argument: all three)

Needs ImageMagick's `convert` for the smileys and `chmcmd` (Debian package fp-utils) for the help file.
The help file's source is data-src/help/ (windows-1251 HTML, like the rest of the data).
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'data')

# --- smileys -------------------------------------------------------------------------------------
SIZE = 15
PALETTE = {
    ' ': 'None',     # transparent
    'o': '#7A4A00',  # outline
    'h': '#FFF6B0',  # highlight
    'y': '#FFD93B',  # face
    's': '#F2A900',  # shade
    'e': '#3A2600',  # eyes and mouth
}
EYES = [(4, 5), (5, 5), (4, 9), (5, 9)]
SMILE = [(9, 4), (9, 10), (10, 5), (10, 9), (11, 6), (11, 7), (11, 8)]
SAD = [(11, 4), (11, 10), (10, 5), (10, 9), (9, 6), (9, 7), (9, 8)]
WINK_CLOSED = [(5, 8), (5, 9), (5, 10), (4, 10)]


def face(features):
    c = (SIZE - 1) / 2

    def inside(x, y):
        return 0 <= x < SIZE and 0 <= y < SIZE and math.hypot(x - c, y - c) <= 7.2

    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if not inside(x, y):
                ch = ' '
            elif not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                ch = 'o'
            elif math.hypot(x - 4, y - 3) < 1.2:
                ch = 'h'
            elif x + y > 17 and math.hypot(x - c, y - c) > 4.4:
                ch = 's'
            else:
                ch = 'y'
            row.append(ch)
        rows.append(row)
    for (y, x) in features:
        rows[y][x] = 'e'
    return [''.join(r) for r in rows]


def xpm(name, rows):
    lines = ['/* XPM */', 'static char *%s[] = {' % name,
             '"%d %d %d 1",' % (SIZE, SIZE, len(PALETTE))]
    lines += ['"%s c %s",' % (k, v) for k, v in PALETTE.items()]
    lines += ['"%s",' % r for r in rows]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    return '\n'.join(lines) + '\n'


def make_gifs():
    out = os.path.join(DATA, 'img')
    os.makedirs(out, exist_ok=True)
    faces = {
        'smile': EYES + SMILE,
        'wink': [(4, 5), (5, 5)] + WINK_CLOSED + SMILE,
        'sad': EYES + SAD,
    }
    with tempfile.TemporaryDirectory() as tmp:
        for name, features in faces.items():
            src = os.path.join(tmp, name + '.xpm')
            with open(src, 'w') as f:
                f.write(xpm(name, face(features)))
            subprocess.run(['convert', src, '-strip', os.path.join(out, 'icon_%s.gif' % name)],
                           check=True)


# --- chime ---------------------------------------------------------------------------------------
RATE = 22050


def make_wav():
    length = 0.85
    n = int(RATE * length)
    # "ding-dong": A5 then E5, each a sine with a soft octave overtone and an exponential decay.
    # Both notes ring on to the end, where a short fade closes the sound without a click.
    notes = [(0.00, 880.00), (0.24, 659.25)]
    samples = [0.0] * n
    for start, freq in notes:
        first = int(start * RATE)
        for i in range(n - first):
            t = i / RATE
            attack = min(1.0, t / 0.006)
            env = attack * math.exp(-t * 6.5)
            v = math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t)
            samples[first + i] += env * v
    tail = int(0.05 * RATE)  # fade the last 50 ms out so the sound ends without a click
    for i in range(tail):
        samples[n - tail + i] *= 1 - i / tail
    peak = max(abs(s) for s in samples)
    scale = 0.55 * 32767 / peak
    frames = b''.join(struct.pack('<h', int(round(s * scale))) for s in samples)
    path = os.path.join(DATA, 'sounds', 'incoming.wav')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


# --- help ----------------------------------------------------------------------------------------
def make_chm():
    src = os.path.join(ROOT, 'data-src', 'help')
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, 'help')
        shutil.copytree(src, work)
        subprocess.run(['chmcmd', 'relquill.hhp'], cwd=work, check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(os.path.join(work, 'help.chm'), os.path.join(DATA, 'help.chm'))


if __name__ == '__main__':
    jobs = {'gifs': make_gifs, 'wav': make_wav, 'chm': make_chm}
    for job in sys.argv[1:] or list(jobs):
        jobs[job]()
