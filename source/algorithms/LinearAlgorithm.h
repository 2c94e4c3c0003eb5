#pragma once

#include "algorithms/AlgorithmBase.h"

#include <cstdint>

namespace noteweft
{

/** Plays the held notes in pitch order: up, down, or back and forth (zigzag, turning at
    each end without repeating the end notes). By default the place in the pattern is the
    step number, so the note at a step does not depend on when the chord was pressed; with
    `restart` the pattern begins again whenever the held notes change. */
class LinearAlgorithm final : public AlgorithmBase
{
public:
    int getNextNote(double step, ChordView heldNotes, bool notesChanged, const NoteOrderOptions& options,
                    const StepDraws& draws) override;
    void continueCountAfter(double step) override;
    int getType() const override;
    void startFresh() override;

private:
    std::int32_t position = -1; // pattern position of the previous note, before folding
    std::int32_t lastStep = 0;  // step of the previous call that had two or more notes
};
} // namespace noteweft
