#pragma once

#include "engine/TransportInfo.h"

#include <algorithm>

namespace noteweft
{

/** How the steps planned under the previous block's step length are counted under the new
    one, when the step length changed between two blocks (or the grid was moved to a bar
    line). The step clock works it out; the engine applies it to its planned notes. */
struct StepRenumbering
{
    enum class Kind
    {
        /** "msec" steps, evenly spaced in time: the anchor step keeps its start, and the
            steps after it follow one new step length apart, their numbers counting on. */
        time,
        /** Steps on the song's grid: every planned start keeps its moment and is counted on
            the new grid. */
        grid
    };

    Kind kind = Kind::grid;

    // time
    double anchor = 0.0;      // the step that keeps its start
    double ratio = 1.0;       // old step length / new step length, in time
    bool stepEndsNow = false; // the step in progress is already longer than the new length ...
    double stepEnd = 0.0;     // ... and ends here: no planned start lies beyond it

    // grid
    TransportInfo::StepOrigin oldOrigin;
    TransportInfo::StepOrigin newOrigin;
    double oldLength = 1.0;
    double newLength = 1.0;

    /** A planned start, counted anew. */
    double startOf(double start) const noexcept
    {
        if (kind == Kind::grid)
            return stepsOnNewGrid(start);
        double moved = anchor + (start - anchor) * ratio;
        if (stepEndsNow)
            moved = std::min(moved, stepEnd);
        return moved;
    }

    /** The last step planned (-1 for none), counted anew: on a new grid the step in which the
        old one began, so that the next step planned is the first that begins after it. Time
        steps keep their numbers. */
    double lastPlannedStepOf(double step) const noexcept
    {
        if (kind == Kind::time || step == -1.0)
            return step;
        return TransportInfo::splitStepPosition(stepsOnNewGrid(step)).index;
    }

private:
    double stepsOnNewGrid(double steps) const noexcept
    {
        return newOrigin.stepsAt(oldOrigin.quarterNotesAt(steps, oldLength), newLength);
    }
};
} // namespace noteweft
