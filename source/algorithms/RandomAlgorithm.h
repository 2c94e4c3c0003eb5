#pragma once

#include "algorithms/AlgorithmBase.h"

#include <cstdint>

namespace noteweft
{

/** Plays the held notes in a random order that the key and the step number make
    reproducible. By default the notes are dealt like cards: each held note once per cycle.
    With `replace` on, any held note may follow except the one just played. */
class RandomAlgorithm final : public AlgorithmBase
{
public:
    /** Draws per step before the step gives up avoiding the previous note and stays silent. */
    static constexpr int maxDraws = 20;

    int getNextNote(double step, ChordView heldNotes, bool notesChanged, const NoteOrderOptions& options,
                    const StepDraws& draws) noexcept override;
    void reset() noexcept override;
    int getType() const noexcept override;
    void startFresh() noexcept override;

private:
    // A change of the key or of `replace` leaves the cycle in progress and the last note.
    HeldNoteSet pool; // the held notes not yet dealt in this cycle (with replace: all of them)
    int lastNote = -1;
};
} // namespace noteweft
