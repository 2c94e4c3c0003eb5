#pragma once

#include "algorithms/HeldNoteSet.h"
#include "algorithms/NoteOrderOptions.h"

namespace noteweft
{
class StepDraws;

/** A note-order algorithm: which held note the arpeggiator plays at a step.

    Its methods run on the audio thread and must not allocate or lock. The options of the
    current block and the step's random sources come with every request for a note, so a
    change of an option takes effect from the next note on and the object holds nothing but
    its place in the pattern. */
class AlgorithmBase
{
public:
    /** The MIDI note to play at the step, or -1 for none. `notesChanged` is true on the first
        call after the held notes changed; an order that draws takes its source from `draws`
        (made for this step, or hashed when asked for). */
    virtual int getNextNote(double step, ChordView heldNotes, bool notesChanged,
                            const NoteOrderOptions& options, const StepDraws& draws) = 0;

    /** Called instead of getNextNote when a step falls due with nothing held. */
    virtual void reset() {}

    /** The steps were renumbered (the step length changed): an order that counts the steps
        since its previous note takes `step` as the step of that note. */
    virtual void continueCountAfter(double /*step*/) {}

    /** The AlgorithmType number of this object. */
    virtual int getType() const = 0;

    virtual ~AlgorithmBase() = default;

    /** Puts the object back into the state of a freshly created one: switching to an
        algorithm starts it afresh. */
    virtual void startFresh() = 0;
};
} // namespace noteweft
