#pragma once

#include "HeldChords.h"
#include "algorithms/AlgorithmBase.h"

#include <vector>

namespace noteweft
{

/** Asks for one note per step from `firstStep` on, the chord being new at the first call
    when `chordIsNew` is set, as the engine reports a freshly pressed chord. */
inline std::vector<int> playSteps(AlgorithmBase& algorithm, const HeldNoteSet& chord, int firstStep,
                                  int numSteps, bool chordIsNew = true)
{
    std::vector<int> notes;
    for (int i = 0; i < numSteps; ++i)
        notes.push_back(algorithm.getNextNote(firstStep + i, chord, chordIsNew && i == 0));
    return notes;
}
} // namespace noteweft
