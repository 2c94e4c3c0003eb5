#pragma once

#include <algorithm>
#include <cmath>

namespace noteweft
{

/** Swing: every odd-numbered step starts later by (2 × swing / 100 − 1) of a step, so 50 %
    is straight, about 66.7 % a triplet feel and 75 % a dotted one. */
namespace SwingShift
{
/** How much later, in steps, swing starts the step; 0 for even steps and at 50 %. */
inline double stepsLate(double step, float swingPercent) noexcept
{
    if (std::fmod(step, 2.0) == 0.0)
        return 0.0;
    // The parameter moves in tenths of a percent; taken as exact tenths, 66.7 % delays by
    // 0.334 of a step rather than a float's hair less, so the start lands on its sample.
    const double percent = std::round(double(swingPercent) * 10.0) / 10.0;
    const double late = 2.0 * percent / 100.0 - 1.0;
    return late > 0.0 ? late : 0.0;
}

/** The start of a step with swing added to its humanised start (`humanisedStart`). A late
    start never passes the earliest start the next step can have (the next step is even and
    so not swung: its own start plus the advance, a percentage of a step of at most 0), so
    notes stay in step order. */
inline double swungStart(double step, double humanisedStart, float swingPercent,
                         float advancePercent) noexcept
{
    const double late = stepsLate(step, swingPercent);
    if (late == 0.0)
        return humanisedStart;
    return std::min(humanisedStart + late, step + 1.0 + double(advancePercent) / 100.0);
}
} // namespace SwingShift
} // namespace noteweft
