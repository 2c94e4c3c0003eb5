#pragma once

#include "HeldChords.h"
#include "algorithms/AlgorithmBase.h"
#include "algorithms/LinearAlgorithm.h"
#include "algorithms/RandomAlgorithm.h"
#include "algorithms/SpiralAlgorithm.h"
#include "random/StepDraws.h"

#include <vector>

namespace noteweft
{

/** A note order under test with the options the test sets, handed to it with every request
    as the engine does; the step's sources are hashed when asked for. */
template <typename Algorithm, typename Options> class TestedOrder
{
public:
    explicit TestedOrder(const Options& optionsToUse) : options(optionsToUse) {}

    int getNextNote(double step, const HeldNoteSet& heldNotes, bool notesChanged)
    {
        NoteOrderOptions all;
        if constexpr (std::is_same_v<Options, RandomOptions>)
            all.random = options;
        else if constexpr (std::is_same_v<Options, LinearOptions>)
            all.linear = options;
        else
            all.spiral = options;
        return algorithm.getNextNote(step, heldNotes, notesChanged, all, StepDraws{});
    }

    void reset() { algorithm.reset(); }
    void continueCountAfter(double step) { algorithm.continueCountAfter(step); }
    int getType() const { return algorithm.getType(); }
    void startFresh() { algorithm.startFresh(); }

    Algorithm algorithm;

private:
    const Options& options;
};

using TestedRandom = TestedOrder<RandomAlgorithm, RandomOptions>;
using TestedLinear = TestedOrder<LinearAlgorithm, LinearOptions>;
using TestedSpiral = TestedOrder<SpiralAlgorithm, SpiralOptions>;

/** Asks for one note per step from `firstStep` on, the chord being new at the first call
    when `chordIsNew` is set, as the engine reports a freshly pressed chord. */
template <typename Order>
std::vector<int> playSteps(Order& order, const HeldNoteSet& chord, int firstStep, int numSteps,
                           bool chordIsNew = true)
{
    std::vector<int> notes;
    for (int i = 0; i < numSteps; ++i)
        notes.push_back(order.getNextNote(firstStep + i, chord, chordIsNew && i == 0));
    return notes;
}
} // namespace noteweft
