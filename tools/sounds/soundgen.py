#!/usr/bin/env python3
"""Synthesises the game's sound clips as 16-bit mono WAV files.

Writes content/sounds/<name>.wav for every clip below. The output is committed; it is a pure
function of this file (a seeded noise source, no clock, no platform randomness), so
`soundgen.py --check` regenerates into memory and exits 1, listing the clips, when the committed
files differ. The test suite runs it.

Clips: click (interface), roar (the creature), bite, scream (people), death (a falling body),
animal (a startled farm animal), gunshot (soldiers), explosion (fire attack, wrecks) and
ambience (a seamless outdoor loop of wind and birds).
"""

import argparse
import io
import math
import os
import struct
import sys
import wave

RATE = 22050


class Noise:
    """A 32-bit linear congruential generator: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) / float(1 << 23) - 1.0  # -1 .. 1


def samples(seconds):
    return int(round(seconds * RATE))


def envelope(t, attack, length, release):
    """Linear attack, hold, then a linear release to 0 at `length`."""
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def lowpass(values, cutoff):
    """One-pole low-pass filter at `cutoff` Hz."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for v in values:
        y += a * (v - y)
        out.append(y)
    return out


def normalise(values, peak=0.9):
    m = max(1e-9, max(abs(v) for v in values))
    return [v * peak / m for v in values]


def click():
    n = samples(0.05)
    noise = Noise(11)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.exp(-t * 120) * (math.sin(2 * math.pi * 1800 * t) + 0.3 * noise.next()))
    return normalise(out, 0.7)


def roar():
    length = 1.6
    n = samples(length)
    noise = Noise(23)
    rough = lowpass([noise.next() for _ in range(n)], 900)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 95 - 35 * (t / length) + 6 * math.sin(2 * math.pi * 5.5 * t)
        phase += f / RATE
        saw = 2 * (phase - math.floor(phase + 0.5))
        growl = saw * (0.6 + 0.4 * math.sin(2 * math.pi * 31 * t))
        out.append(envelope(t, 0.15, length, 0.6) * (0.7 * growl + 1.8 * rough[i]))
    return normalise(lowpass(out, 2500))


def bite():
    length = 0.35
    n = samples(length)
    noise = Noise(37)
    out = []
    for i in range(n):
        t = i / RATE
        crunch = 0.0
        for start in (0.0, 0.12):
            if t >= start:
                d = t - start
                crunch += math.exp(-d * 45) * noise.next()
        thump = math.exp(-t * 25) * math.sin(2 * math.pi * 120 * t)
        out.append(crunch + 0.8 * thump)
    return normalise(out)


def scream():
    length = 1.0
    n = samples(length)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 900 + 400 * math.sin(math.pi * t / length) + 25 * math.sin(2 * math.pi * 7 * t)
        phase += f / RATE
        v = sum(math.sin(2 * math.pi * phase * h) / h for h in (1, 2, 3, 5))
        out.append(envelope(t, 0.05, length, 0.35) * v)
    return normalise(out, 0.8)


def death():
    length = 0.8
    n = samples(length)
    noise = Noise(41)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 300 - 180 * (t / length)
        phase += f / RATE
        v = math.sin(2 * math.pi * phase) + 0.4 * math.sin(4 * math.pi * phase) + 0.15 * noise.next()
        out.append(envelope(t, 0.03, length, 0.4) * v)
    return normalise(lowpass(out, 3000), 0.8)


def animal():
    length = 0.7
    n = samples(length)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 210 + 30 * math.sin(2 * math.pi * 6 * t) - 40 * (t / length)
        phase += f / RATE
        # Odd harmonics with a nasal peak around the fourth make it bleat rather than hum.
        v = sum(math.sin(2 * math.pi * phase * h) * (1.0 / h if h != 4 else 0.6) for h in range(1, 7))
        out.append(envelope(t, 0.04, length, 0.3) * v)
    return normalise(out, 0.8)


def gunshot():
    length = 0.45
    n = samples(length)
    noise = Noise(53)
    out = []
    for i in range(n):
        t = i / RATE
        crack = math.exp(-t * 60) * noise.next()
        boom = math.exp(-t * 14) * math.sin(2 * math.pi * (70 - 30 * t) * t)
        out.append(crack + 0.9 * boom)
    return normalise(out)


def explosion():
    length = 2.2
    n = samples(length)
    noise = Noise(67)
    raw = [noise.next() for _ in range(n)]
    body = lowpass(raw, 500)
    out = []
    for i in range(n):
        t = i / RATE
        blast = math.exp(-t * 2.2) * body[i] * 4
        rumble = math.exp(-t * 1.4) * math.sin(2 * math.pi * 38 * t) * 0.5
        crack = math.exp(-t * 40) * raw[i] * 0.8
        out.append(blast + rumble + crack)
    return normalise(out)


def ambience():
    length = 6.0
    n = samples(length)
    noise = Noise(79)
    wind = lowpass(lowpass([noise.next() for _ in range(n)], 350), 350)
    out = []
    chirps = [(0.6, 2900), (1.9, 3300), (2.1, 3500), (3.7, 3100), (4.6, 3600), (4.8, 3400)]
    for i in range(n):
        t = i / RATE
        # The wind's swell completes whole cycles over the clip, so the loop point is smooth.
        swell = 0.6 + 0.4 * math.sin(2 * math.pi * t / length * 2)
        v = wind[i] * 6 * swell
        for start, f in chirps:
            d = t - start
            if 0 <= d < 0.12:
                v += 0.25 * math.sin(math.pi * d / 0.12) * math.sin(2 * math.pi * (f + 4000 * d) * d)
        out.append(v)
    # Cross-fade the last half second into the start so the clip loops without a click.
    fade = samples(0.5)
    for k in range(fade):
        w = k / fade
        out[k] = out[k] * w + out[n - fade + k] * (1 - w)
    out = out[: n - fade]
    return normalise(out, 0.5)


CLIPS = {
    "click": click,
    "roar": roar,
    "bite": bite,
    "scream": scream,
    "death": death,
    "animal": animal,
    "gunshot": gunshot,
    "explosion": explosion,
    "ambience": ambience,
}


def wav_bytes(values):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for v in values:
            s = int(round(max(-1.0, min(1.0, v)) * 32767))
            frames += struct.pack("<h", s)
        w.writeframes(bytes(frames))
    return buf.getvalue()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.join(here, "..", "..", "content"),
                        help="content folder (default: the repository's)")
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed files instead of writing them")
    args = parser.parse_args()
    out_dir = os.path.join(args.content, "sounds")
    stale = []
    for name, make in CLIPS.items():
        data = wav_bytes(make())
        path = os.path.join(out_dir, name + ".wav")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            os.makedirs(out_dir, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", path, len(data), "bytes")
    if stale:
        print("Sound clips differ from the generator; run tools/sounds/soundgen.py:")
        for p in stale:
            print("  " + p)
        return 1
    if args.check:
        print("sound clips match the generator (%d clips)" % len(CLIPS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
