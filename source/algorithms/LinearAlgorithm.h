#pragma once

#include "AlgorithmBase.h"

#include <cstdint>

namespace noteweft
{

struct LinearOptions;

/** Plays the held notes in pitch order: up, down, or back and forth (zigzag, turning at
    each end without repeating the end notes). By default the place in the pattern is the
    step number, so the note at a step does not depend on when the chord was pressed; with
    `restart` the pattern begins again whenever the held notes change. */
class LinearAlgorithm final : public AlgorithmBase
{
public:
    explicit LinearAlgorithm(const LinearOptions& settings);

    int getNextNote(double step, const HeldNoteSet& heldNotes, bool notesChanged) override;
    void continueCountAfter(double step) override;
    int getType() const override;
    void startFresh() override;

    /** Copies the settings into the cached fields; the place in the pattern stays. */
    void loadSettings() noexcept;

private:
    const LinearOptions& options; // the engine's settings of the current block
    std::int32_t direction = 0;   // 1 descending, anything else ascending
    bool zigzag = false;
    bool restart = false;
    std::int32_t position = -1; // pattern position of the previous note, before folding
    std::int32_t lastStep = 0;  // step of the previous call that had two or more notes
};
} // namespace noteweft
