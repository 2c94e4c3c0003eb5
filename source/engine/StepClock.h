#pragma once

#include "engine/EngineSettings.h"
#include "engine/FreeRunningClock.h"
#include "engine/NoteValues.h"
#include "engine/PlayHeadReading.h"
#include "engine/RememberedValue.h"
#include "engine/StepRenumbering.h"
#include "engine/TransportChange.h"
#include "engine/TransportInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace noteweft
{

/** The arpeggiator's step clock: where each block lies in steps. It reads the host's
    transport (playing flag, tempo, time signature, position), turns the speed settings into
    the length of one step, and carries the step count over a change of that length. While
    the host's transport is stopped, or plays without giving a position, it runs a clock of
    its own from the block lengths. It tells the engine what the transport did (a start, a
    stop, a jump back); what to forget then is the engine's choice.

    One block goes through it as: readTransport, (the engine's reset, if any), startBlock,
    the block's positions and parts, endBlock. Audio thread only; no allocation. */
class StepClock
{
public:
    /** Added to sample positions before they are truncated to whole samples: the host's
        position arrives as a double in quarter notes, so a note due exactly on a sample is
        often computed a hair before it and would otherwise land one sample early. */
    static constexpr double roundingAllowanceSamples = 1.0e-4;

    using TransportChange = noteweft::TransportChange;

    /** Sets the sample rate (a rate that is no positive number is ignored) and starts
        afresh: the next position is not compared with the last one, and the steps count
        from the grid's origin. */
    void prepare(double sampleRate) noexcept;

    /** Nothing is planned any more: the next block counts the steps from the grid's origin
        instead of carrying the previous step length's count over. */
    void forgetSteps() noexcept;

    /** Reads the play head (which may be null) for the block that begins at `blockStartTicks`
        on the engine's sample clock, with the block's speed settings. */
    TransportChange readTransport(std::int64_t blockStartTicks, juce::AudioPlayHead* playHead,
                                  const EngineSettings& settings);

    /** After a stop, while a chord still plays (latched): the free-running clock carries on
        from where the host's transport stopped, so the step phase and the next note's time
        are kept. */
    void continueFromStoppedTransport() noexcept;

    /** Places the block of `numSamples` on the step count: its position, step length and
        parts. An idle free-running clock starts at `idleStartSample` (the block's first key
        press, when nothing sounded before it). `lastPlannedStep` is the last step the engine
        planned (-1 for none). Returns how the planned steps are to be counted anew when the
        step length changed. */
    std::optional<StepRenumbering> startBlock(int numSamples, int idleStartSample, double lastPlannedStep);

    /** Moves the clocks on past the block. The free-running clock runs while notes sound
        (`notesSounding`: keys held or note-offs waiting) and falls back to 0 otherwise. */
    void endBlock(int numSamples, bool notesSounding) noexcept;

    // The block placed by startBlock.

    const TransportInfo& getTransport() const noexcept { return transport; }

    /** The tempo the steps follow, in quarter notes per minute: the host's; while a playing
        host gives none, the last it gave; otherwise 120. The free-running clock follows the
        tempo a stopped host still reports. */
    double getTempo() const noexcept { return tempo; }

    /** The block's position is the playing host's (given, or run on from the last it gave);
        otherwise the free-running clock's. */
    bool followsHostTransport() const noexcept { return reading.clock != TransportClock::freeRunning; }

    /** Samples per step, rounded up; at least 1. A double: a step longer than the int range
        (absurd tempos) must still map positions to the same samples as the clock. */
    double getSamplesPerStep() const noexcept { return samplesPerStep; }

    /** The count new plans belong to: each renumbering of the grid starts a new one. */
    std::uint32_t getStepCount() const noexcept { return stepCount; }

    /** The position in steps of a sample of the block, a hair early (roundingAllowanceSamples). */
    double positionAtSample(int sample) const noexcept
    {
        return transport.stepPosition + (sample - roundingAllowanceSamples) / samplesPerStep;
    }

    /** The block sample, not yet truncated, at which a position in steps lies. */
    double sampleAtPosition(double position) const noexcept
    {
        return (position - transport.stepPosition) * samplesPerStep + roundingAllowanceSamples;
    }

    /** The block is walked in parts of at most half a step, so that every step's note is
        planned (during the second half of the step before it) and sent, however long the
        host's blocks are. */
    int getPartCount() const noexcept { return partCount; }
    double partStart(int part) const noexcept { return transport.stepPosition + part * partSteps; }
    double partEnd(int part) const noexcept { return partStart(part) + partSteps; }

private:
    TransportClock takeHostClock(const PlayHeadReading& head, bool wasPlaying);
    void takeStepLength(const PlayHeadReading& head, const EngineSettings& settings);
    double getStepLength(const EngineSettings& settings, int numerator, int denominator) const;
    double blockQuarterNotes() const noexcept;
    TransportInfo::StepOrigin gridOrigin() const noexcept;
    std::optional<StepRenumbering> carryStepsOverLengthChange(double quarterNotes, double lastPlannedStep);

    double sampleRate = 44100.0;
    TransportInfo transport;
    TransportReading reading; // of the current block; what the next one is compared with

    // The host's transport in quarter notes: the position it gave last, run on through the
    // blocks it played since, at the start of the current block (then the next one).
    std::optional<double> hostClock;
    std::optional<double> lastHostTempo;
    std::optional<double> positionWhereTransportStopped; // in the block where it stopped

    // The step length of the previous block, to carry the plans over a change of it.
    double tempo = 120.0;
    SpeedType speedType = SpeedType::note;
    bool stepsAreTime = false;          // "msec" steps: evenly spaced in time, not on the song's grid
    float speedMsec = 250.0f;           // the length of "msec" steps
    std::optional<double> hostBarStart; // where the host's current bar began, in quarter notes
    double lastStepLength = 0.0;        // 0: nothing to carry over
    double lastStepSeconds = 0.0;
    std::uint32_t stepCount = 0;

    FreeRunningClock freeClock;

    // Of the current block.
    double samplesPerStep = 1.0;
    int partCount = 1;
    double partSteps = 0.5;

    // Quotients of the previous block, reused while their inputs stay the same.
    RememberedValue<2> samplesPerQuarterOfTempo;
    RememberedValue<3> ticksPerStepOfTempo;
    RememberedValue<4> stepSecondsOfLength;
    RememberedValue<3> stepsOfBlock;
    RememberedValue<2> stepsOfPart;
};
} // namespace noteweft
