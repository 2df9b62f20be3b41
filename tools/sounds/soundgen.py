#!/usr/bin/env python3
"""Synthesises the game's sound clips, music and ambience beds as mono WAV files.

Writes content/sounds/<name>.wav for every clip below. The output is committed; it is a pure
function of this file (a seeded noise source, no clock, no platform randomness), so
`soundgen.py --check` regenerates into memory and exits 1, listing the clips, when the committed
files differ. The test suite runs it.

Effects (16-bit PCM): click (interface), roar (the creature), bite and crunch, scream (people),
death (a falling body), animal (a startled farm animal), gunshot (soldiers), explosion (wrecks),
fire (the fire attack's flame), footsteps per creature (step_dino_1/2 heavy thuds, step_croc a
drag, slither_snake), water (splash, swim), and seamless loops for vehicles (engine_car,
engine_truck, siren for police cars, siren_ambulance).

Long loops (IMA ADPCM, 4 bits a sample, so that they stay small): music_menu and two level loops
(music_level_a, music_level_b) from the small sequencer below, and the ambience beds of the
places (ambience: wind and birds; amb_town, amb_farm, amb_water, amb_forest, amb_industrial).
Every loop is rendered circularly (a note's tail wraps to the start), so it loops without a seam.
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


# ------------------------------------------------------------------------------------------------
# Helpers for the newer clips
# ------------------------------------------------------------------------------------------------

SIN_SIZE = 4096
SIN = [math.sin(2 * math.pi * i / SIN_SIZE) for i in range(SIN_SIZE)]


def noise_list(seed, n):
    g = Noise(seed)
    return [g.next() for _ in range(n)]


def highpass(values, cutoff):
    low = lowpass(values, cutoff)
    return [v - l for v, l in zip(values, low)]


def loop_lowpass(values, cutoff):
    """One-pole low-pass run twice around a loop, so the filter state at the seam matches."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    y = 0.0
    for v in values:
        y += a * (v - y)
    out = []
    for v in values:
        y += a * (v - y)
        out.append(y)
    return out


def seamless(values, fade_seconds):
    """Cross-fades the tail into the head and drops the tail: a loop with no click."""
    fade = samples(fade_seconds)
    n = len(values)
    out = list(values)
    for k in range(fade):
        w = k / fade
        out[k] = out[k] * w + out[n - fade + k] * (1 - w)
    return out[: n - fade]


def thud(length, f0, f1, decay, seed, grit):
    n = samples(length)
    rough = lowpass(noise_list(seed, n), 400)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f1 + (f0 - f1) * math.exp(-t * 18)
        phase += f / RATE
        body = math.sin(2 * math.pi * phase) * math.exp(-t * decay)
        dirt = rough[i] * math.exp(-t * 30) * grit
        out.append(body + dirt)
    return normalise(lowpass(out, 1800), 0.9)


def step_dino_1():
    return thud(0.4, 90, 38, 9, 101, 5.0)


def step_dino_2():
    return thud(0.42, 80, 34, 8, 103, 5.5)


def drag(length, seed, cutoff, grain):
    """A body dragged over ground: band-limited noise under a slow swell, with gritty grains."""
    n = samples(length)
    raw = noise_list(seed, n)
    band = highpass(lowpass(raw, cutoff), cutoff * 0.25)
    g = Noise(seed + 1)
    out = []
    for i in range(n):
        t = i / RATE
        swell = math.sin(math.pi * t / length) ** 1.5
        grit = 1.0 + grain * max(0.0, g.next()) ** 8 * 12
        out.append(band[i] * swell * grit)
    return normalise(out, 0.8)


def step_croc():
    return drag(0.38, 111, 1400, 1.0)


def slither_snake():
    return drag(0.5, 113, 5200, 0.3)


def crunch():
    length = 0.32
    n = samples(length)
    raw = noise_list(127, n)
    crisp = highpass(raw, 1500)
    out = [0.0] * n
    for start, amp in ((0.0, 1.0), (0.05, 0.8), (0.11, 0.9), (0.16, 0.6), (0.22, 0.5)):
        s0 = samples(start)
        for i in range(s0, n):
            d = (i - s0) / RATE
            out[i] += amp * math.exp(-d * 70) * crisp[i]
    for i in range(n):
        t = i / RATE
        out[i] += 0.5 * math.exp(-t * 20) * math.sin(2 * math.pi * 160 * t)
    return normalise(out, 0.85)


def fire():
    """The flame of the fire attack: a roaring whoosh with crackles."""
    length = 1.5
    n = samples(length)
    raw = noise_list(131, n)
    body = lowpass(lowpass(raw, 700), 900)
    hiss = highpass(raw, 3000)
    g = Noise(137)
    out = []
    for i in range(n):
        t = i / RATE
        env = envelope(t, 0.12, length, 0.7)
        flutter = 0.75 + 0.25 * math.sin(2 * math.pi * 11 * t + 2 * math.sin(2 * math.pi * 3 * t))
        crackle = max(0.0, g.next()) ** 20 * 3.0
        out.append(env * (body[i] * 5.0 * flutter + hiss[i] * 0.35 + crackle * hiss[i] * 4))
    return normalise(out, 0.9)


def splash():
    length = 0.9
    n = samples(length)
    raw = noise_list(139, n)
    wash = lowpass(raw, 2500)
    spray = highpass(raw, 2500)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.exp(-t * 5) * wash[i] * 1.6 + math.exp(-t * 9) * spray[i] * 0.8
                   + 0.4 * math.exp(-t * 18) * math.sin(2 * math.pi * (140 - 60 * t) * t))
    return normalise(out, 0.85)


def swim():
    """One swimming stroke: a push of water and a few bubbles."""
    length = 0.55
    n = samples(length)
    wash = lowpass(noise_list(149, n), 900)
    out = []
    for i in range(n):
        t = i / RATE
        push = math.sin(math.pi * min(1.0, t / length)) ** 2
        v = wash[i] * 3 * push
        for start, f in ((0.18, 520), (0.27, 690), (0.33, 610)):
            d = t - start
            if 0 <= d < 0.06:
                v += 0.25 * math.exp(-d * 60) * math.sin(2 * math.pi * (f + 3000 * d) * d)
        out.append(v)
    return normalise(out, 0.7)


def engine(length, base, seed, rough, cutoff):
    """An idling engine loop: firing pulses at `base` Hz (whole cycles over the loop)."""
    n = samples(length)
    base = round(base * length) / length
    raw = loop_lowpass(noise_list(seed, n), 300)
    out = []
    for i in range(n):
        t = i / RATE
        p = (base * t) % 1.0
        pulse = math.exp(-p * 6) - 0.3
        wobble = 1 + 0.1 * math.sin(2 * math.pi * t * round(3 * length) / length)
        out.append(pulse * wobble + rough * raw[i] * 8)
    return normalise(loop_lowpass(out, cutoff), 0.8)


def engine_car():
    return engine(1.0, 42, 151, 0.3, 900)


def engine_truck():
    return engine(1.2, 27, 157, 0.5, 600)


def siren_tone(length, freq_at):
    n = samples(length)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += freq_at(t) / RATE
        k = int(phase * SIN_SIZE)
        v = SIN[k % SIN_SIZE] + 0.3 * SIN[(3 * k) % SIN_SIZE] + 0.15 * SIN[(5 * k) % SIN_SIZE]
        out.append(v)
    return out


def siren():
    """A police wail, rising and falling once over the loop."""
    length = 2.4
    out = siren_tone(length + 0.2, lambda t: 950 - 330 * math.cos(2 * math.pi * t / length))
    return normalise(seamless(out, 0.2), 0.6)


def siren_ambulance():
    length = 1.4
    out = siren_tone(length + 0.1, lambda t: 960 if (t % length) < length / 2 else 770)
    out = lowpass(out, 5000)
    return normalise(seamless(out, 0.1), 0.55)


# ------------------------------------------------------------------------------------------------
# Music: a small deterministic sequencer
# ------------------------------------------------------------------------------------------------

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'A3', 'C#4', 'Bb2' to a MIDI note number."""
    pitch = NOTE[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch, rest = pitch + 1, rest[1:]
    elif rest.startswith("b"):
        pitch, rest = pitch - 1, rest[1:]
    return 12 * (int(rest) + 1) + pitch


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


CHORDS = {  # root and quality
    "Am": (midi("A2"), (0, 3, 7)), "F": (midi("F2"), (0, 4, 7)), "C": (midi("C3"), (0, 4, 7)),
    "G": (midi("G2"), (0, 4, 7)), "Dm": (midi("D3"), (0, 3, 7)), "Bb": (midi("Bb2"), (0, 4, 7)),
    "Em": (midi("E2"), (0, 3, 7)), "D": (midi("D3"), (0, 4, 7)), "B": (midi("B2"), (0, 4, 7)),
    "E": (midi("E2"), (0, 4, 7)),
}


class Track:
    """A circular buffer the length of the loop; notes past the end wrap to the start."""

    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.n = samples(bars * 4 * self.beat)
        self.buf = [0.0] * self.n

    def add(self, start_beat, values, gain):
        s0 = samples(start_beat * self.beat)
        buf, n = self.buf, self.n
        for i, v in enumerate(values):
            buf[(s0 + i) % n] += v * gain


def tone(freq, length, attack, decay, harmonics, vibrato=0.0):
    """A note: a few sine harmonics under an attack / exponential decay envelope."""
    n = samples(length)
    step = freq * SIN_SIZE / RATE
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        env = (t / attack if t < attack else math.exp(-(t - attack) * decay))
        if n - i < 200:
            env *= (n - i) / 200.0
        k = int(ph)
        v = 0.0
        for h, a in harmonics:
            v += a * SIN[(k * h) % SIN_SIZE]
        out.append(v * env)
        ph += step * (1 + vibrato * SIN[int(t * 5.5 * SIN_SIZE) % SIN_SIZE])
    return out


def kick():
    n = samples(0.3)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += (45 + 110 * math.exp(-t * 30)) / RATE
        out.append(math.sin(2 * math.pi * ph) * math.exp(-t * 11))
    return out


def snare(seed):
    n = samples(0.22)
    raw = highpass(noise_list(seed, n), 900)
    return [raw[i] * math.exp(-i / RATE * 22) * 1.6
            + 0.4 * math.sin(2 * math.pi * 190 * i / RATE) * math.exp(-i / RATE * 30)
            for i in range(n)]


def hat(seed):
    n = samples(0.05)
    raw = highpass(noise_list(seed, n), 6000)
    return [raw[i] * math.exp(-i / RATE * 90) for i in range(n)]


def song(bpm, progression, lead, drums, bass_pattern, pad_gain, seed):
    """progression: one chord a bar; lead: (beat, note, beats) triples; drums: per-bar pattern
    of 16 sixteenths with K, S and H; bass_pattern: beats in the bar where the bass plays."""
    bars = len(progression)
    tr = Track(bpm, bars)
    beat = tr.beat
    k, sn, hh = kick(), snare(seed), hat(seed + 1)
    pad_h = ((1, 1.0), (2, 0.35), (3, 0.15))
    bass_h = ((1, 1.0), (2, 0.5), (3, 0.25), (4, 0.1))
    lead_h = ((1, 1.0), (2, 0.25), (3, 0.3), (5, 0.08))
    for bar, name in enumerate(progression):
        root, quality = CHORDS[name]
        b0 = bar * 4
        for q in quality:  # a held pad chord an octave above the root
            tr.add(b0, tone(hz(root + 12 + q), 4 * beat, 0.25, 0.4, pad_h), pad_gain)
        for b in bass_pattern:
            tr.add(b0 + b, tone(hz(root - 12 if root > midi("D3") else root), 0.45 * beat + 0.1,
                                0.01, 5.0, bass_h), 0.55)
        for sixteenth, hit in enumerate(drums):
            at = b0 + sixteenth / 4.0
            if hit == "K":
                tr.add(at, k, 0.8)
            elif hit == "S":
                tr.add(at, sn, 0.35)
            elif hit == "H":
                tr.add(at, hh, 0.18)
    for at, note, beats in lead:
        tr.add(at, tone(hz(midi(note)), beats * beat, 0.02, 2.5, lead_h, vibrato=0.004), 0.3)
    return normalise(loop_lowpass(tr.buf, 6000), 0.8)


def arp(progression, start_octave, pattern, step_beats, offset=0):
    """A lead line that walks the chord tones of each bar."""
    out = []
    names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
    for bar, name in enumerate(progression):
        root, quality = CHORDS[name]
        tones = [root + 12 * start_octave + q for q in quality] + [root + 12 * (start_octave + 1)]
        for i, idx in enumerate(pattern):
            note = tones[idx % len(tones)]
            out.append((bar * 4 + offset + i * step_beats, names[note % 12] + str(note // 12 - 1),
                        step_beats * 0.9))
    return out


def music_menu():
    prog = ["Am", "F", "C", "G", "Am", "F", "G", "E"] * 1 + ["Am", "F", "C", "G"]
    lead = arp(prog, 1, [0, 1, 2, 3, 2, 1, 0, 1], 0.5)
    drums = list("K...H...S...H..." )
    return song(100, prog, lead, drums, [0, 1.5, 2, 3.5], 0.22, 161)


def music_level_a():
    prog = ["Dm", "Bb", "F", "C"] * 4
    lead = arp(prog, 1, [0, 2, 1, 2, 3, 2, 1, 2], 0.5)
    drums = list("K.H.S.H.K.KHS.HH")
    return song(128, prog, lead, drums, [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5], 0.16, 163)


def music_level_b():
    prog = ["Em", "C", "D", "B"] * 4
    lead = arp(prog, 1, [0, 1, 0, 2, 0, 3, 2, 1], 0.5)
    drums = list("K.HKS.H.K.HKS.HS")
    return song(140, prog, lead, drums, [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5], 0.14, 167)


# ------------------------------------------------------------------------------------------------
# Ambience beds of the places
# ------------------------------------------------------------------------------------------------

def bed(length, seed, layers):
    """Sums layer functions (each gets the loop length and returns a list) into a loop."""
    n = samples(length)
    out = [0.0] * n
    for i, layer in enumerate(layers):
        for j, v in enumerate(layer(length, n, seed + 7 * i)):
            out[j] += v
    return normalise(out, 0.5)


def wind(level, cutoff, swells):
    def make(length, n, seed):
        w = loop_lowpass(loop_lowpass(noise_list(seed, n), cutoff), cutoff)
        return [w[i] * level * (0.6 + 0.4 * math.sin(2 * math.pi * swells * i / n))
                for i in range(n)]
    return make


def chirps(count, low, high, level):
    def make(length, n, seed):
        g = Noise(seed)
        out = [0.0] * n
        for _ in range(count):
            start = int((g.next() * 0.5 + 0.5) * n)
            f = low + (high - low) * (g.next() * 0.5 + 0.5)
            for k in range(samples(0.1)):
                d = k / RATE
                out[(start + k) % n] += level * math.sin(math.pi * d / 0.1) * math.sin(
                    2 * math.pi * (f + 3500 * d) * d)
        return out
    return make


def hum(freq, level, harmonics):
    def make(length, n, seed):
        f = round(freq * length) / length
        return [level * sum(SIN[int(f * h * i * SIN_SIZE / RATE) % SIN_SIZE] / h for h in harmonics)
                for i in range(n)]
    return make


def knocks(times, freq, level, decay):
    def make(length, n, seed):
        raw = noise_list(seed, samples(0.3))
        out = [0.0] * n
        for at in times:
            s0 = samples(at * length)
            for k in range(len(raw)):
                d = k / RATE
                out[(s0 + k) % n] += level * math.exp(-d * decay) * (
                    math.sin(2 * math.pi * freq * d) + 0.5 * raw[k])
        return out
    return make


def waves(count, level):
    def make(length, n, seed):
        w = loop_lowpass(noise_list(seed, n), 600)
        return [w[i] * level * (0.35 + 0.65 * (0.5 - 0.5 * math.cos(2 * math.pi * count * i / n)) ** 2)
                for i in range(n)]
    return make


def amb_town():
    return bed(10.0, 171, [wind(4.0, 180, 2), hum(60, 0.03, (1, 2, 3)), chirps(3, 2800, 3400, 0.12),
                           knocks([0.31, 0.77], 320, 0.06, 25)])


def amb_farm():
    return bed(10.0, 181, [wind(5.0, 300, 3), chirps(14, 2600, 4200, 0.2),
                           chirps(30, 4300, 4700, 0.05)])


def amb_water():
    return bed(10.0, 191, [waves(3, 10.0), wind(2.0, 250, 1), chirps(3, 1300, 1700, 0.12)])


def amb_forest():
    return bed(12.0, 201, [wind(6.0, 500, 4), chirps(10, 2200, 3800, 0.18),
                           knocks([0.12, 0.135, 0.15, 0.165, 0.6, 0.615, 0.63], 900, 0.1, 60)])


def amb_industrial():
    return bed(10.0, 211, [hum(50, 0.12, (1, 2, 3, 4)), wind(3.0, 900, 2),
                           knocks([0.05, 0.3, 0.55, 0.8], 140, 0.35, 14),
                           knocks([0.42], 2200, 0.12, 40)])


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
    "crunch": crunch,
    "fire": fire,
    "step_dino_1": step_dino_1,
    "step_dino_2": step_dino_2,
    "step_croc": step_croc,
    "slither_snake": slither_snake,
    "splash": splash,
    "swim": swim,
    "engine_car": engine_car,
    "engine_truck": engine_truck,
    "siren": siren,
    "siren_ambulance": siren_ambulance,
    "music_menu": music_menu,
    "music_level_a": music_level_a,
    "music_level_b": music_level_b,
    "amb_town": amb_town,
    "amb_farm": amb_farm,
    "amb_water": amb_water,
    "amb_forest": amb_forest,
    "amb_industrial": amb_industrial,
}

# Written as IMA ADPCM: long loops, where 4 bits a sample keep the download small.
ADPCM = {"music_menu", "music_level_a", "music_level_b", "amb_town", "amb_farm", "amb_water",
         "amb_forest", "amb_industrial"}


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


IMA_STEP = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767]
IMA_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8]
IMA_BLOCK = 512  # bytes a block: a 4-byte header and 1016 bytes of codes
IMA_SAMPLES = (IMA_BLOCK - 4) * 2 + 1


def ima_encode(pcm):
    """Mono IMA ADPCM blocks; the encoder tracks the decoder's state exactly."""
    out = bytearray()
    index = 0
    for b0 in range(0, len(pcm), IMA_SAMPLES):
        block = pcm[b0:b0 + IMA_SAMPLES]
        pred = block[0]
        out += struct.pack("<hBB", pred, index, 0)
        codes = []
        for s in block[1:]:
            step = IMA_STEP[index]
            diff = s - pred
            code = 0
            if diff < 0:
                code = 8
                diff = -diff
            if diff >= step:
                code |= 4
                diff -= step
            if diff >= step >> 1:
                code |= 2
                diff -= step >> 1
            if diff >= step >> 2:
                code |= 1
            d = step >> 3
            if code & 4:
                d += step
            if code & 2:
                d += step >> 1
            if code & 1:
                d += step >> 2
            pred = max(-32768, min(32767, pred - d if code & 8 else pred + d))
            index = max(0, min(88, index + IMA_INDEX[code & 7]))
            codes.append(code)
        if len(codes) % 2:
            codes.append(0)
        for i in range(0, len(codes), 2):
            out.append(codes[i] | (codes[i + 1] << 4))
    return bytes(out)


def adpcm_wav_bytes(values):
    pcm = [int(round(max(-1.0, min(1.0, v)) * 32767)) for v in values]
    data = ima_encode(pcm)
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, RATE, RATE * IMA_BLOCK // IMA_SAMPLES, IMA_BLOCK, 4,
                      2, IMA_SAMPLES)
    body = b"WAVE"
    body += b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"fact" + struct.pack("<II", 4, len(pcm))
    body += b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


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
        data = adpcm_wav_bytes(make()) if name in ADPCM else wav_bytes(make())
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
