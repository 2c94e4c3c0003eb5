// The step clock: transport reading, step length, transport changes, planning of note
// starts and the free-running clock.

#include "engine/ArpeggiatorEngine.h"

#include "engine/NoteValues.h"
#include "engine/SwingShift.h"
#include "random/HashRandom.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace noteweft
{

namespace
{
constexpr double defaultTempo = 120.0;
constexpr int defaultNumerator = 4;
constexpr int defaultDenominator = 4;
} // namespace

void ArpeggiatorEngine::updateTransport(std::int64_t blockStartTicks, juce::AudioPlayHead* playHead)
{
    transport.blockStartTicks = blockStartTicks;
    tempo = defaultTempo;
    int numerator = defaultNumerator;
    int denominator = defaultDenominator;
    bool informed = false;
    std::optional<double> hostPosition;
    std::optional<double> hostTempo;
    hostBarStart.reset();

    if (playHead != nullptr)
    {
        if (const auto position = playHead->getPosition())
        {
            informed = true;
            transport.isPlaying = position->getIsPlaying();

            // A tempo or time signature the arithmetic cannot use counts as missing.
            if (const auto bpm = position->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 0.0)
                hostTempo = *bpm;
            if (const auto signature = position->getTimeSignature();
                signature && signature->numerator > 0 && signature->denominator > 0)
            {
                numerator = signature->numerator;
                denominator = signature->denominator;
            }
            if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite(*ppq))
                hostPosition = *ppq;
            if (const auto barStart = position->getPpqPositionOfLastBarStart();
                barStart && std::isfinite(*barStart))
                hostBarStart = *barStart;
        }
    }

    // Where the host's transport was due to be when it stops in this block: the free-running
    // clock carries on from there when a latched chord keeps playing.
    positionWhereTransportStopped.reset();
    if (wasPlaying && !transport.isPlaying && hostClock)
        positionWhereTransportStopped = *hostClock;

    // A playing transport whose host gives no position runs on from the last one it gave, at
    // the last tempo it gave; one that never gave a position plays on the free-running clock.
    if (hostPosition)
        hostClock = *hostPosition;
    const bool runsOn = transport.isPlaying && !hostPosition && hostClock;
    if (hostTempo)
        lastHostTempo = *hostTempo;
    if (hostTempo || (runsOn && lastHostTempo))
        tempo = hostTempo ? *hostTempo : *lastHostTempo;

    // Hosts give the tempo in quarter notes per minute, whatever the time signature.
    transport.samplesPerQuarter = int(samplesPerQuarterOfTempo.get(
        [&] { return double(TransportInfo::samplesRoundedUp(sampleRate * 60.0 / tempo)); }, sampleRate,
        tempo));
    speedType = settings.speedType;
    stepsAreTime = speedType == SpeedType::msec;

    // A play head that answers nothing leaves a playing transport its step length.
    if (informed || !transport.isPlaying)
        transport.stepLength = getStepLength(tempo, numerator, denominator);

    clockFollowedHost = clockFollowsHost;
    clockWasRunOn = clockIsRunOn;
    clockFollowsHost = transport.isPlaying && hostClock;
    clockIsRunOn = runsOn;
    if (clockFollowsHost)
    {
        clockPosition = *hostClock;
    }
    else
    {
        // A tempo change while stopped re-anchors the clock, so its position carries on.
        if (freeRunSamplesPerQuarter > 0 && freeRunSamplesPerQuarter != transport.samplesPerQuarter &&
            freeRunSamples > 0.0)
        {
            freeRunOriginQuarterNotes += (freeRunSamples - freeRunOriginSamples) / freeRunSamplesPerQuarter;
            freeRunOriginSamples = freeRunSamples;
        }
        freeRunSamplesPerQuarter = transport.samplesPerQuarter;
        clockPosition = freeRunSamples;
    }

    transport.ticksPerStep = std::int64_t(ticksPerStepOfTempo.get(
        [&] { return std::clamp(sampleRate / (tempo / (transport.stepLength * 60.0)), 1.0, 9.0e15); },
        sampleRate, tempo, transport.stepLength));
}

double ArpeggiatorEngine::blockQuarterNotes() const noexcept
{
    if (clockFollowsHost)
        return clockPosition;
    return freeRunOriginQuarterNotes +
           (freeRunSamples - freeRunStartOffset - freeRunOriginSamples) / transport.samplesPerQuarter;
}

double ArpeggiatorEngine::getStepLength(double currentTempo, int numerator, int denominator) const
{
    double length = 1.0;
    switch (settings.speedType)
    {
    case SpeedType::note:
        length = noteValues[std::size_t(std::clamp(settings.speedIndex, 0, int(noteValues.size()) - 1))]
                     .quarterNotes;
        break;
    case SpeedType::bar:
        // A bar of numerator notes of 1/denominator: a 6/8 bar is three quarter notes.
        length = numerator * (4.0 / denominator) / settings.speedBar;
        break;
    case SpeedType::msec:
        length = settings.speedMsec / (1000.0 / (currentTempo / 60.0));
        break;
    }
    // Extreme tempos or signatures must not stop the clock or make it undefined.
    return std::isfinite(length) && length > 0.0 ? length : 1.0;
}

bool ArpeggiatorEngine::handleTransportChanges()
{
    const bool playingChanged = transport.isPlaying != wasPlaying;
    wasPlaying = transport.isPlaying;

    // Only a clock that really moved back is a jump; a start or stop resets in any case. A
    // host's position a little behind one that was run on without it is no jump: the host's
    // tempo changed meanwhile.
    const bool sameClock = clockFollowsHost == clockFollowedHost;
    const double allowance = clockFollowsHost && clockWasRunOn && !clockIsRunOn ? transport.stepLength : 0.0;
    const bool movedBack =
        !playingChanged && sameClock && hasLastClockPosition && clockPosition < lastClockPosition - allowance;
    lastClockPosition = clockPosition;
    hasLastClockPosition = true;

    if (movedBack)
    {
        // Where the host asks for it (Cubase), a loop or relocation keeps the held chord
        // playing from the new place; elsewhere the held notes are forgotten.
        resetEngine(!host.backwardJumpKeepsChord);
    }
    else if (playingChanged)
    {
        resetEngine(true);
    }
    else if (!sameClock)
    {
        resetEngine(false); // the plans counted on the other clock
    }

    // A latched chord that plays on after the stop keeps the step phase and the tempo: the
    // free-running clock carries on from where the host's transport stopped, so the next note
    // comes one step after the last.
    if (playingChanged && !transport.isPlaying && positionWhereTransportStopped && !heldNotes.isEmpty())
    {
        freeRunOriginSamples = freeRunSamples;
        freeRunOriginQuarterNotes = *positionWhereTransportStopped;
        freeRunSamplesPerQuarter = transport.samplesPerQuarter;
    }
    return playingChanged && !transport.isPlaying;
}

TransportInfo::StepOrigin ArpeggiatorEngine::gridOrigin() const noexcept
{
    // "bar" steps are counted from the last bar line the host reports, so that every bar line
    // is a step boundary also after a change of metre. Where the bar lines lie on the grid
    // from position zero (always, in a constant metre) that grid is kept.
    if (hostBarStart && transport.isPlaying && speedType == SpeedType::bar)
    {
        const double barSteps = *hostBarStart / transport.stepLength;
        const double nearest = std::round(barSteps);
        if (std::abs(barSteps - nearest) > 1.0e-6 && std::isfinite(nearest))
            return {*hostBarStart, nearest};
    }
    return {};
}

bool ArpeggiatorEngine::carryStepsOverLengthChange(double quarterNotes)
{
    const double newLength = transport.stepLength;
    const double newSeconds = stepSecondsOfLength.get(
        [&] { return stepsAreTime ? settings.speedMsec / 1000.0 : newLength * 60.0 / tempo; },
        int(stepsAreTime), settings.speedMsec, newLength, tempo);
    const double oldLength = lastStepLength;
    const double oldSeconds = lastStepSeconds;
    lastStepLength = newLength;
    lastStepSeconds = newSeconds;
    const auto grid = gridOrigin();
    if (oldLength <= 0.0)
    {
        // Nothing planned to carry over: the steps count from the grid's origin.
        if (!stepsAreTime)
            transport.origin = grid;
        return false;
    }
    const bool lengthChanged = newLength != oldLength;

    // The position and the plans as the previous block's step length counted them.
    const auto oldOrigin = transport.origin;
    const double oldSteps = oldOrigin.stepsAt(quarterNotes, oldLength);

    if (stepsAreTime)
    {
        if (!lengthChanged)
            return false;
        // Time steps: the last step planned (or the step in progress, when none after it is
        // planned) keeps its start, and the steps after it follow one new step length apart.
        // Their numbers count on. A step already longer than the new length ends at once.
        const auto split = TransportInfo::splitStepPosition(oldSteps);
        const double anchor =
            lastScheduledStep != -1.0 && lastScheduledStep > split.index ? lastScheduledStep : split.index;
        double ratio = oldSeconds / newSeconds;
        if (!std::isfinite(ratio) || ratio <= 0.0)
            ratio = 1.0;
        double newSteps = anchor + (oldSteps - anchor) * ratio;
        const bool stepEndsNow = newSteps > anchor + 1.0;
        if (stepEndsNow)
            newSteps = anchor + 1.0;
        for (auto& planned : scheduledNotes)
        {
            planned.start = anchor + (planned.start - anchor) * ratio;
            if (stepEndsNow)
                planned.start = std::min(planned.start, newSteps);
        }
        transport.origin = {quarterNotes, newSteps};
        return true;
    }

    // Grid steps with the same length and a grid that numbers them alike: nothing moves. (The
    // same origin always numbers them alike; the test below would come to the same.)
    if (!lengthChanged && oldOrigin.quarterNotes == grid.quarterNotes && oldOrigin.step == grid.step &&
        std::isfinite(grid.quarterNotes) && std::isfinite(grid.step) && std::isfinite(oldLength))
        return false;
    if (!lengthChanged && std::abs(oldOrigin.stepsAt(grid.quarterNotes, oldLength) - grid.step) < 1.0e-9)
        return false;

    // Grid steps: counted on the new grid. Planned notes keep their moment, and the next step
    // planned is the first one that begins after the last one planned, so no step boundary is
    // left out and no moment gets two notes.
    const auto newStepsAt = [&](double steps)
    { return grid.stepsAt(oldOrigin.quarterNotesAt(steps, oldLength), newLength); };
    if (lastScheduledStep != -1.0)
        lastScheduledStep = TransportInfo::splitStepPosition(newStepsAt(lastScheduledStep)).index;
    for (auto& planned : scheduledNotes)
        planned.start = newStepsAt(planned.start);
    transport.origin = grid;
    ++stepCount;
    return true;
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
    ScheduledNote note{step, step, stepCount};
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
    if (settings.pattern.kinds[std::size_t(StepPattern::indexOfStep(step, settings.patternLength))] !=
        StepKind::play)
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

void ArpeggiatorEngine::advanceFreeRunningClock(int numSamples)
{
    if (clockFollowsHost)
    {
        // Where the host's transport is due at the next block, should that one bring no
        // position.
        *hostClock += numSamples * tempo / (60.0 * sampleRate);
        return;
    }
    if (heldNotes.isEmpty() && pendingNoteOffs.isEmpty())
    {
        freeRunSamples = 0.0;
        freeRunOriginSamples = 0.0;
        freeRunOriginQuarterNotes = 0.0;
    }
    else
        freeRunSamples += numSamples - freeRunStartOffset;
}
} // namespace noteweft
