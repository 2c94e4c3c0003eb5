// The step clock: transport reading, step length, the choice of clock, and the carrying of
// the step count over a change of step length.

#include "engine/StepClock.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

namespace
{
constexpr double defaultTempo = 120.0;

// The longest part of a block, in steps (see StepClock::getPartCount).
constexpr double maximumPartSteps = 0.5;
} // namespace

void StepClock::prepare(double newSampleRate) noexcept
{
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;
    reading.position.reset();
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
    const auto head = PlayHeadReading::of(playHead);
    const auto previous = reading;

    // A play head that answers nothing leaves the transport playing or stopped as it was.
    if (head.informed)
        transport.isPlaying = head.isPlaying;
    hostBarStart = head.barStart;
    const auto clock = takeHostClock(head, previous.isPlaying);
    takeStepLength(head, settings);

    reading.isPlaying = transport.isPlaying;
    reading.clock = clock;
    reading.stepLength = transport.stepLength;
    if (clock == TransportClock::freeRunning)
    {
        freeClock.followTempo(transport.samplesPerQuarter);
        reading.position = freeClock.getSamples();
    }
    else
        reading.position = *hostClock;
    return classifyTransportChange(previous, reading);
}

inline TransportClock StepClock::takeHostClock(const PlayHeadReading& head, bool wasPlaying)
{
    // Where the host's transport was due to be when it stops in this block: the free-running
    // clock carries on from there when a latched chord keeps playing.
    positionWhereTransportStopped.reset();
    if (wasPlaying && !transport.isPlaying && hostClock)
        positionWhereTransportStopped = *hostClock;

    // A playing transport whose host gives no position runs on from the last one it gave, at
    // the last tempo it gave; one that never gave a position plays on the free-running clock.
    if (head.position)
        hostClock = *head.position;
    auto clock = TransportClock::freeRunning;
    if (transport.isPlaying && hostClock)
        clock = head.position ? TransportClock::host : TransportClock::hostRunOn;

    if (head.tempo)
        lastHostTempo = *head.tempo;
    tempo = defaultTempo;
    if (head.tempo)
        tempo = *head.tempo;
    else if (clock == TransportClock::hostRunOn && lastHostTempo)
        tempo = *lastHostTempo;
    return clock;
}

inline void StepClock::takeStepLength(const PlayHeadReading& head, const EngineSettings& settings)
{
    // Hosts give the tempo in quarter notes per minute, whatever the time signature.
    transport.samplesPerQuarter = int(samplesPerQuarterOfTempo.get(
        [&] { return double(TransportInfo::samplesRoundedUp(sampleRate * 60.0 / tempo)); }, sampleRate,
        tempo));
    speedType = settings.speedType;
    stepsAreTime = speedType == SpeedType::msec;
    speedMsec = settings.speedMsec;

    // A play head that answers nothing leaves a playing transport its step length.
    if (head.informed || !transport.isPlaying)
        transport.stepLength = getStepLength(settings, head.numerator, head.denominator);

    transport.ticksPerStep = std::int64_t(ticksPerStepOfTempo.get(
        [&] { return std::clamp(sampleRate / (tempo / (transport.stepLength * 60.0)), 1.0, 9.0e15); },
        sampleRate, tempo, transport.stepLength));
}

void StepClock::continueFromStoppedTransport() noexcept
{
    // The next note comes one step after the last, at the tempo the host played.
    if (positionWhereTransportStopped)
        freeClock.continueFrom(*positionWhereTransportStopped, transport.samplesPerQuarter);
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
    freeClock.startBlock(followsHostTransport() ? 0 : idleStartSample);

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
    return followsHostTransport() ? *hostClock : freeClock.quarterNotes();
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
    if (followsHostTransport())
    {
        // Where the host's transport is due at the next block, should that one bring no
        // position.
        *hostClock += numSamples * tempo / (60.0 * sampleRate);
        return;
    }
    freeClock.endBlock(numSamples, notesSounding);
}
} // namespace noteweft
