#pragma once

#include "algorithms/HeldNoteSet.h"

#include <initializer_list>

namespace noteweft
{

/** The held chord of these pitches: a braced list, or any container of note numbers. */
template <typename Pitches = std::initializer_list<int>> HeldNoteSet makeChord(const Pitches& pitches)
{
    HeldNoteSet chord;
    for (const int note : pitches)
        chord.add(note);
    return chord;
}

/** A chord of `numNotes` pitches from `lowest` up, `interval` semitones apart. */
inline HeldNoteSet evenlySpacedChord(int numNotes, int lowest = 0, int interval = 1)
{
    HeldNoteSet chord;
    for (int i = 0; i < numNotes; ++i)
        chord.add(lowest + interval * i);
    return chord;
}
} // namespace noteweft
