// The planning of note starts: which steps are planned when, each step's humanised and swung
// start, the random sources its note will draw from, and the plans carried over a change of
// step length.

#include "engine/ArpeggiatorEngine.h"

#include "engine/SwingShift.h"

#include <algorithm>

namespace noteweft
{

void ArpeggiatorEngine::renumberPlans(const StepRenumbering& renumbering) noexcept
{
    // Planned notes keep their moment; the next step planned follows the last one planned.
    lastScheduledStep = renumbering.lastPlannedStepOf(lastScheduledStep);
    for (auto& planned : scheduledNotes)
        planned.start = renumbering.startOf(planned.start);
}

void ArpeggiatorEngine::scheduleSteps(double position)
{
    const auto split = TransportInfo::splitStepPosition(position);

    // The current step is planned directly only when nothing was planned for it yet; the
    // next one is planned during the second half of the current step, and only then may it
    // start early.
    if (split.index > lastScheduledStep)
        scheduleNote(position, split.index, false);
    if (split.fraction > 0.5 && split.index >= lastScheduledStep)
        scheduleNote(position, split.index + 1.0, true);
}

void ArpeggiatorEngine::scheduleNote(double position, double step, bool allowAdvance)
{
    // Every source the step's note will draw from is hashed now, side by side.
    ScheduledNote note{step, step, stepClock.getStepCount()};
    const auto key = settings.random.key;
    note.draws.make(namesDrawnAtStep(allowAdvance, step), key, step);

    for (;;)
    {
        const float low = allowAdvance ? settings.timingAdvance : 0.0f;
        const float high = settings.timingDelay;

        // With no room between the limits the shift is the limit itself, whatever the draw.
        float shift = low;
        if (high != low)
            shift = note.draws.get(StepDraws::humanize, key, step).nextFloat() * (high - low) + low;

        note.start = SwingShift::swungStart(step, step + double(shift) / 100.0, settings.swing,
                                            settings.timingAdvance);
        if (note.start >= position)
        {
            const double start = note.start;
            const auto laterStart = std::upper_bound(scheduledNotes.begin(), scheduledNotes.end(), start,
                                                     [](double value, const ScheduledNote& entry)
                                                     { return value < entry.start; });
            if (scheduledNotes.insert(int(laterStart - scheduledNotes.begin()), note))
                lastScheduledStep = step;
            return;
        }
        if (!allowAdvance)
            return;
        // The early start has passed: the same draw, spread over the delay only.
        allowAdvance = false;
    }
}

unsigned ArpeggiatorEngine::namesDrawnAtStep(bool allowAdvance, double step) const noexcept
{
    // What the step's note draws with the present settings; a source not made here is
    // hashed when it is drawn from. Every step keeps its humanised start, whatever the
    // pattern makes of it when it falls due; a rest or tie draws nothing else.
    unsigned names = 0;
    if ((allowAdvance ? settings.timingAdvance : 0.0f) != settings.timingDelay)
        names |= StepDraws::bit(StepDraws::humanize);
    if (!soundsNotes(
            settings.pattern.kinds[std::size_t(StepPattern::indexOfStep(step, settings.patternLength))]))
        return names;
    if (settings.probability < 100)
        names |= StepDraws::bit(StepDraws::probability);
    if (settings.velocityRange > 0)
        names |= StepDraws::bit(StepDraws::velocity);
    if (settings.gateRange > 0.0f)
        names |= StepDraws::bit(StepDraws::gate);
    if (currentAlgorithm != nullptr && currentAlgorithm == randomAlgorithm.get())
        names |= StepDraws::bit(StepDraws::note);
    return names;
}
} // namespace noteweft
