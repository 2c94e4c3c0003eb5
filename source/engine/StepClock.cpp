// The step clock: transport reading, step length, transport changes, the carrying of the
// step count over a change of step length, and the free-running clock.

#include "engine/StepClock.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

namespace
{
constexpr double defaultTempo = 120.0;
constexpr int defaultNumerator = 4;
constexpr int defaultDenominator = 4;

// The longest part of a block, in steps (see StepClock::getPartCount).
constexpr double maximumPartSteps = 0.5;
} // namespace

void StepClock::prepare(double newSampleRate) noexcept
{
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;
    hasLastClockPosition = false;
    forgetSteps();
}

void StepClock::forgetSteps() noexcept
{
    lastStepLength = 0.0;
    transport.origin = {};
}

StepClock::TransportChange StepClock::readTransport(std::int64_t blockStartTicks,
                                                    juce::AudioPlayHead* playHead,
                                                    const EngineSettings& settings)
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
    speedMsec = settings.speedMsec;

    // A play head that answers nothing leaves a playing transport its step length.
    if (informed || !transport.isPlaying)
        transport.stepLength = getStepLength(settings, numerator, denominator);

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

    const bool playingChanged = transport.isPlaying != wasPlaying;
    wasPlaying = transport.isPlaying;

    // Only a clock that really moved back is a jump; a start or stop counts in any case. A
    // host's position a little behind one that was run on without it is no jump: the host's
    // tempo changed meanwhile.
    const bool sameClock = clockFollowsHost == clockFollowedHost;
    const double allowance = clockFollowsHost && clockWasRunOn && !clockIsRunOn ? transport.stepLength : 0.0;
    const bool movedBack =
        !playingChanged && sameClock && hasLastClockPosition && clockPosition < lastClockPosition - allowance;
    lastClockPosition = clockPosition;
    hasLastClockPosition = true;

    if (movedBack)
        return TransportChange::movedBack;
    if (playingChanged)
        return transport.isPlaying ? TransportChange::started : TransportChange::stopped;
    if (!sameClock)
        return TransportChange::switchedClock;
    return TransportChange::none;
}

void StepClock::continueFromStoppedTransport() noexcept
{
    // The next note comes one step after the last, at the tempo the host played.
    if (!positionWhereTransportStopped)
        return;
    freeRunOriginSamples = freeRunSamples;
    freeRunOriginQuarterNotes = *positionWhereTransportStopped;
    freeRunSamplesPerQuarter = transport.samplesPerQuarter;
}

double StepClock::getStepLength(const EngineSettings& settings, int numerator, int denominator) const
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
        length = settings.speedMsec / (1000.0 / (tempo / 60.0));
        break;
    }
    // Extreme tempos or signatures must not stop the clock or make it undefined.
    return std::isfinite(length) && length > 0.0 ? length : 1.0;
}

std::optional<StepRenumbering> StepClock::startBlock(int numSamples, int idleStartSample,
                                                     double lastPlannedStep)
{
    // An idle free-running clock starts at the block's first key press, so the first note
    // never comes before the key that starts it.
    freeRunStartOffset = !clockFollowsHost && freeRunSamples == 0.0 ? idleStartSample : 0;

    const double quarterNotes = blockQuarterNotes();
    auto renumbering = carryStepsOverLengthChange(quarterNotes, lastPlannedStep);
    transport.setPosition(quarterNotes);

    const double blockSteps = stepsOfBlock.get(
        [&] { return numSamples / double(transport.samplesPerQuarter) / transport.stepLength; }, numSamples,
        transport.samplesPerQuarter, transport.stepLength);
    samplesPerStep = std::max(1.0, std::ceil(transport.stepLength * transport.samplesPerQuarter));

    // No part is shorter than a sample.
    partCount =
        int(std::clamp(std::ceil(blockSteps / maximumPartSteps), 1.0, double(std::max(1, numSamples))));
    partSteps = stepsOfPart.get([&] { return blockSteps / partCount; }, blockSteps, partCount);
    return renumbering;
}

double StepClock::blockQuarterNotes() const noexcept
{
    if (clockFollowsHost)
        return clockPosition;
    return freeRunOriginQuarterNotes +
           (freeRunSamples - freeRunStartOffset - freeRunOriginSamples) / transport.samplesPerQuarter;
}

TransportInfo::StepOrigin StepClock::gridOrigin() const noexcept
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

std::optional<StepRenumbering> StepClock::carryStepsOverLengthChange(double quarterNotes,
                                                                     double lastPlannedStep)
{
    const double newLength = transport.stepLength;
    const double newSeconds =
        stepSecondsOfLength.get([&] { return stepsAreTime ? speedMsec / 1000.0 : newLength * 60.0 / tempo; },
                                int(stepsAreTime), speedMsec, newLength, tempo);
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
        return std::nullopt;
    }
    const bool lengthChanged = newLength != oldLength;

    // The position and the plans as the previous block's step length counted them.
    const auto oldOrigin = transport.origin;
    const double oldSteps = oldOrigin.stepsAt(quarterNotes, oldLength);

    if (stepsAreTime)
    {
        if (!lengthChanged)
            return std::nullopt;
        // Time steps: the last step planned (or the step in progress, when none after it is
        // planned) keeps its start, and the steps after it follow one new step length apart.
        // Their numbers count on. A step already longer than the new length ends at once.
        StepRenumbering renumbering;
        renumbering.kind = StepRenumbering::Kind::time;
        const auto split = TransportInfo::splitStepPosition(oldSteps);
        const double anchor =
            lastPlannedStep != -1.0 && lastPlannedStep > split.index ? lastPlannedStep : split.index;
        double ratio = oldSeconds / newSeconds;
        if (!std::isfinite(ratio) || ratio <= 0.0)
            ratio = 1.0;
        double newSteps = anchor + (oldSteps - anchor) * ratio;
        renumbering.stepEndsNow = newSteps > anchor + 1.0;
        if (renumbering.stepEndsNow)
            newSteps = anchor + 1.0;
        renumbering.anchor = anchor;
        renumbering.ratio = ratio;
        renumbering.stepEnd = newSteps;
        transport.origin = {quarterNotes, newSteps};
        return renumbering;
    }

    // Grid steps with the same length and a grid that numbers them alike: nothing moves. (The
    // same origin always numbers them alike; the test below would come to the same.)
    if (!lengthChanged && oldOrigin.quarterNotes == grid.quarterNotes && oldOrigin.step == grid.step &&
        std::isfinite(grid.quarterNotes) && std::isfinite(grid.step) && std::isfinite(oldLength))
        return std::nullopt;
    if (!lengthChanged && std::abs(oldOrigin.stepsAt(grid.quarterNotes, oldLength) - grid.step) < 1.0e-9)
        return std::nullopt;

    // Grid steps: counted on the new grid. Planned notes keep their moment, and the next step
    // planned is the first one that begins after the last one planned, so no step boundary is
    // left out and no moment gets two notes.
    StepRenumbering renumbering;
    renumbering.kind = StepRenumbering::Kind::grid;
    renumbering.oldOrigin = oldOrigin;
    renumbering.newOrigin = grid;
    renumbering.oldLength = oldLength;
    renumbering.newLength = newLength;
    transport.origin = grid;
    ++stepCount;
    return renumbering;
}

void StepClock::endBlock(int numSamples, bool notesSounding) noexcept
{
    if (clockFollowsHost)
    {
        // Where the host's transport is due at the next block, should that one bring no
        // position.
        *hostClock += numSamples * tempo / (60.0 * sampleRate);
        return;
    }
    if (!notesSounding)
    {
        freeRunSamples = 0.0;
        freeRunOriginSamples = 0.0;
        freeRunOriginQuarterNotes = 0.0;
    }
    else
        freeRunSamples += numSamples - freeRunStartOffset;
}
} // namespace noteweft
