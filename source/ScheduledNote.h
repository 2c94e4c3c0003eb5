#pragma once

/** A note planned but not yet sent. */
struct ScheduledNote
{
    double step = 0.0;  // the step it belongs to, a whole number
    double start = 0.0; // planned start in steps: the step plus the humanize shift
};
