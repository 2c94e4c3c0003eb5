#pragma once

#include "algorithms/HeldNoteSet.h"

#include <array>
#include <cstddef>

namespace noteweft
{

/** The chord the note orders play over: the held notes and their copies one, two and three
    octaves up, as many octaves as set, each pitch once and ascending. A copy above the MIDI
    range is left out. It lives in a fixed-capacity set, so building it never allocates. */
class OctaveExpandedChord
{
public:
    static constexpr int minimumOctaves = 1;
    static constexpr int maximumOctaves = 4;

    /** The chord for this note. One octave is the held chord itself. A change of the octave
        count since the previous note sets `notesChanged`, as a change of the chord does. */
    const HeldNoteSet& expand(const HeldNoteSet& held, int octaves, bool& notesChanged) noexcept
    {
        octaves = clampedOctaves(octaves);
        if (octaves != lastOctaves)
        {
            notesChanged = true;
            lastOctaves = octaves;
        }
        if (octaves == 1)
            return held;

        std::array<bool, 128> present{};
        for (const int note : held)
            for (int octave = 0; octave < octaves; ++octave)
                if (const int pitch = note + 12 * octave; pitch >= 0 && pitch < 128)
                    present[static_cast<std::size_t>(pitch)] = true;

        // Added in ascending order, each addition lands at the end of the set.
        expanded.clear();
        for (int pitch = 0; pitch < 128; ++pitch)
            if (present[static_cast<std::size_t>(pitch)])
                expanded.add(pitch);
        return expanded;
    }

    /** The chord for this note in the order the keys were played: that order again in each
        octave copy, a copy that falls on a held key's pitch (or on an earlier copy) left out,
        so each pitch sounds once, in its key's own place. */
    ChordView expandInPlayedOrder(const HeldNoteSet& held, int octaves, bool& notesChanged) noexcept
    {
        octaves = clampedOctaves(octaves);
        if (octaves != lastOctaves)
        {
            notesChanged = true;
            lastOctaves = octaves;
        }
        const ChordView played = held.inAddedOrder();
        if (octaves == 1)
            return played;

        std::array<bool, 128> present{};
        for (const int note : played)
            present[static_cast<std::size_t>(note & 0x7f)] = true;
        int count = 0;
        for (const int note : played)
            playedOrderChord[static_cast<std::size_t>(count++)] = note;
        for (int octave = 1; octave < octaves; ++octave)
            for (const int note : played)
                if (const int pitch = note + 12 * octave;
                    pitch >= 0 && pitch < 128 && !present[static_cast<std::size_t>(pitch)])
                {
                    present[static_cast<std::size_t>(pitch)] = true;
                    playedOrderChord[static_cast<std::size_t>(count++)] = pitch;
                }
        return {playedOrderChord.data(), count};
    }

    /** Whether the pitch is one the chord of `octaves` octaves can hold for these notes. */
    static bool contains(const HeldNoteSet& held, int octaves, int pitch) noexcept
    {
        for (const int note : held)
            for (int octave = 0; octave < octaves; ++octave)
                if (note + 12 * octave == pitch)
                    return true;
        return false;
    }

private:
    static int clampedOctaves(int octaves) noexcept
    {
        return octaves < minimumOctaves ? minimumOctaves
                                        : (octaves > maximumOctaves ? maximumOctaves : octaves);
    }

    HeldNoteSet expanded;
    std::array<int, 128> playedOrderChord{};
    int lastOctaves = 1;
};
} // namespace noteweft
