#pragma once

#include "random/StepDraws.h"

#include <cstdint>

namespace noteweft
{

/** A note planned but not yet sent. */
struct ScheduledNote
{
    double step = 0.0;  // the step it belongs to, a whole number
    double start = 0.0; // planned start in steps: the step plus the humanize shift
    /** The step count `step` belongs to: a change of step length that renumbers the steps
        starts a new count, so that the note orders can tell a renumbering from a jump. */
    std::uint32_t stepCount = 0;
    StepDraws draws; // the step's random sources, made when it was planned
    /** Of a ratcheted step, the repeat (0 the first, planned with the step; the later ones
        are planned when the first sounds) and, for a later one, its RatchetedStep. */
    std::uint8_t repeat = 0;
    std::uint8_t ratchetedStep = 0;
};
} // namespace noteweft
