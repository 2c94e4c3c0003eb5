#pragma once

#include "algorithms/AlgorithmBase.h"

#include <array>
#include <cstdint>

namespace noteweft
{

/** Plays the held notes alternately from the two ends of the chord: from the outside in
    ("In"), from the middle out ("Out"), or both one after the other ("InOut", "OutIn").

    The figure is a list of positions into the held chord, built once per chord and played
    cyclically. A counter advances by the number of steps elapsed since the previous call, so
    steps that sounded no note still move the figure on. A chord change restarts the figure;
    a settings change rebuilds it at the count already reached. */
class SpiralAlgorithm final : public AlgorithmBase
{
public:
    enum Direction : std::int32_t
    {
        In = 0,
        Out = 1,
        InOut = 2,
        OutIn = 3
    };

    /** The longest figure: "InOut" or "OutIn" over the largest possible chord. */
    static constexpr int maxSequenceLength = 2 * HeldNoteSet::capacity - 1;

    int getNextNote(double step, ChordView heldNotes, bool notesChanged, const NoteOrderOptions& options,
                    const StepDraws& draws) noexcept override;
    void reset() noexcept override;
    void continueCountAfter(double step) noexcept override;
    int getType() const noexcept override;
    void startFresh() noexcept override;

private:
    /** Takes the options of this note; a change of either one has the figure rebuilt,
        without restarting the count. */
    void useOptions(const SpiralOptions& options) noexcept;
    void buildSequence(int numNotes) noexcept;
    int inwardPosition(int index, int numNotes) const noexcept;
    /** Append the walk's entries from `firstIndex` on. */
    void appendInwardWalk(int numNotes, int firstIndex) noexcept;
    void appendOutwardWalk(int numNotes, int firstIndex) noexcept;

    // The options the figure was built with.
    std::int32_t direction = In;
    bool startAtTop = true;

    // 64-bit so that no run of steps, however long or far apart, can overflow the count.
    std::int64_t counter = -1;
    std::int64_t lastStep = 0;

    std::array<int, maxSequenceLength> sequence{};
    int sequenceLength = 0; // 0: build the figure at the next note
};
} // namespace noteweft
