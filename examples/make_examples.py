#!/usr/bin/env python3
"""Writes the example MIDI files in this folder (Standard MIDI Files, format 1, 480 ticks per
quarter note, 120 BPM, 4/4 unless named otherwise). Run it again after changing a chord; the
files are committed."""
import pathlib
import struct

TICKS_PER_QUARTER = 480
BAR = 4 * TICKS_PER_QUARTER
HERE = pathlib.Path(__file__).resolve().parent


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) in any order; note-offs sort before note-ons at the same tick."""
    ordered = sorted(events, key=lambda e: (e[0], 0 if e[1][0] & 0xF0 == 0x80 else 1))
    data, last = b"", 0
    for tick, message in ordered:
        data += variable_length(tick - last) + message
        last = tick
    data += variable_length(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def conductor(name, numerator=4, denominator_power=2):
    title = name.encode()
    clocks = 24 * 4 // (1 << denominator_power)  # MIDI clocks per beat of the denominator
    return track([
        (0, b"\xff\x03" + bytes([len(title)]) + title),
        (0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")),  # 120 BPM
        (0, b"\xff\x58\x04" + bytes([numerator, denominator_power, clocks, 8])),
    ])


def chords(sequence, velocity=96):
    """sequence: (start tick, length in ticks, notes)."""
    events = []
    for start, length, notes in sequence:
        for note in notes:
            events.append((start, bytes([0x90, note, velocity])))
            events.append((start + length, bytes([0x80, note, 0])))
    return track(events)


def write(name, title, sequence, numerator=4, denominator_power=2):
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, TICKS_PER_QUARTER)
    (HERE / name).write_bytes(header + conductor(title, numerator, denominator_power) + chords(sequence))


C, AM, F, G = [60, 64, 67, 72], [57, 60, 64, 69], [53, 57, 60, 65], [55, 59, 62, 67]
write("progression.mid", "Four-chord progression",
      [(i * BAR, BAR, chord) for i, chord in enumerate([C, AM, F, G])])
write("sustained-chord.mid", "Sustained chord", [(0, 4 * BAR, [60, 64, 67, 71])])
# C major for a bar and a half, then F over C from the middle of the second bar.
write("chord-change-mid-bar.mid", "Chord change in mid-bar",
      [(0, 6 * TICKS_PER_QUARTER, [60, 64, 67]), (6 * TICKS_PER_QUARTER, 6 * TICKS_PER_QUARTER, [60, 65, 69])])
# 6/8: a bar is three quarter notes; two bars each of A minor and E major.
BAR_6_8 = 3 * TICKS_PER_QUARTER
write("six-eight.mid", "Six-eight", [(i * 2 * BAR_6_8, 2 * BAR_6_8, chord)
                                     for i, chord in enumerate([[57, 60, 64], [56, 59, 64]])], 6, 3)
