#pragma once

#include "../HeldNoteSet.h"

namespace noteweft
{
class StepDraws;

/** A note-order algorithm: which held note the arpeggiator plays at a step.

    Its methods run on the audio thread and must not allocate or lock. Each algorithm reads
    its options (the engine's settings of the current block) in loadSettings, which it calls
    itself at the start of getNextNote, so a change takes effect from the next note on. */
class AlgorithmBase
{
public:
    /** The MIDI note to play at the step, or -1 for none. `notesChanged` is true on the first
        call after the held notes changed. */
    virtual int getNextNote(double step, const HeldNoteSet& heldNotes, bool notesChanged) = 0;

    /** Called instead of getNextNote when a step falls due with nothing held. */
    virtual void reset() {}

    /** The steps were renumbered (the step length changed): an order that counts the steps
        since its previous note takes `step` as the step of that note. */
    virtual void continueCountAfter(double /*step*/) {}

    /** The AlgorithmType number of this object. */
    virtual int getType() const = 0;

    virtual ~AlgorithmBase() = default;

    /** Puts the object back into the state of a freshly created one, with the present
        settings: switching to an algorithm starts it afresh. */
    virtual void startFresh() = 0;

    /** The random sources of the step of the next getNextNote calls, made in advance (null:
        none); an order that draws takes its source from them. */
    void useStepDraws(const StepDraws* draws) noexcept { stepDraws = draws; }

protected:
    const StepDraws* stepDraws = nullptr;
};
} // namespace noteweft
