// The step clock on its own: the positions and renumberings it hands the engine, where the
// engine's tests only see the note-ons that follow from them.

#include "ScriptedPlayHead.h"
#include "engine/StepClock.h"

#include <gtest/gtest.h>

#include <optional>

namespace noteweft
{

namespace
{
using testhost::TransportState;

constexpr double sampleRate = 48000.0; // at 120 BPM a quarter note is 24000 samples

/** What one block through the clock gave. */
struct ClockBlock
{
    StepClock::TransportChange change;
    std::optional<StepRenumbering> renumbering;
    double position;
};

/** A step clock with a play head: the host plays from 0 at 120 BPM. */
struct ClockRig
{
    ClockRig() { clock.prepare(sampleRate); }

    /** Reads, places and moves on past a block, as the engine does; `continueAfterStop`:
        the engine still has a chord when the transport stops (a latched one). */
    ClockBlock play(std::int64_t startSample, int numSamples, double lastPlannedStep = -1.0,
                    bool continueAfterStop = false)
    {
        ClockBlock block{};
        block.change = clock.readTransport(startSample, &head, settings);
        if (continueAfterStop && block.change == StepClock::TransportChange::stopped)
            clock.continueFromStoppedTransport();
        block.renumbering = clock.startBlock(numSamples, 0, lastPlannedStep);
        block.position = clock.getTransport().stepPosition;
        clock.endBlock(numSamples, true);
        head.state.advance(numSamples, sampleRate);
        return block;
    }

    StepClock clock;
    testhost::ScriptedPlayHead head{TransportState::playingAt(0, sampleRate)};
    EngineSettings settings;
};
} // namespace

TEST(StepClock, AChangeOfStepLengthRenumbersThePlansWhereTheyStand)
{
    // The host plays from 0 at 120 BPM. A first block counts the steps at the old length;
    // the length changes for a block at `changeAt`, while step `lastPlanned` is planned to
    // start at `plannedStart` (both counted at the old length).
    struct Case
    {
        const char* what;
        SpeedType speedType;
        float before, after; // note index, or milliseconds
        std::int64_t changeAt;
        double lastPlanned, plannedStart;
        double position, start, lastPlannedAfter; // expected, at the new length
        std::uint32_t newCounts;                  // step counts begun
    };
    const Case cases[] = {
        // On the grid, the planned start keeps its moment (quarter note 0.75) and the step
        // last planned becomes the one in which that moment lies.
        {"1/16 to 1/8", SpeedType::note, 4, 8, 15000, 3.0, 3.0, 1.25, 1.5, 1.0, 1},
        {"1/4 to 1/32", SpeedType::note, 12, 0, 18000, 1.0, 1.0, 6.0, 8.0, 8.0, 1},
        // In time, the step planned keeps its start and the position moves towards it at the
        // new rate: 250 ms steps are half a quarter note, at 21000 the position is 1.75.
        {"250 to 125 ms", SpeedType::msec, 250, 125, 21000, 2.0, 2.0, 1.5, 2.0, 2.0, 0},
        // ... and a step in progress already longer than the new length ends at once: step 1,
        // delayed to 1.8, would come at 5.0 and comes at 2.0 instead.
        {"250 to 50 ms", SpeedType::msec, 250, 50, 18000, 1.0, 1.8, 2.0, 2.0, 1.0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClockRig rig;
        rig.settings.speedType = c.speedType;
        const auto setSpeed = [&](float value)
        {
            if (c.speedType == SpeedType::note)
                rig.settings.speedIndex = int(value);
            else
                rig.settings.speedMsec = value;
        };
        setSpeed(c.before);
        EXPECT_FALSE(rig.play(0, 512).renumbering) << "nothing to carry over";

        setSpeed(c.after);
        rig.head.state = TransportState::playingAt(c.changeAt, sampleRate);
        const auto block = rig.play(c.changeAt, 512, c.lastPlanned);
        EXPECT_EQ(block.change, StepClock::TransportChange::none) << "a forward move";
        ASSERT_TRUE(block.renumbering);
        EXPECT_DOUBLE_EQ(block.position, c.position);
        EXPECT_DOUBLE_EQ(block.renumbering->startOf(c.plannedStart), c.start);
        EXPECT_EQ(block.renumbering->lastPlannedStepOf(c.lastPlanned), c.lastPlannedAfter);
        EXPECT_EQ(block.renumbering->lastPlannedStepOf(-1.0), -1.0) << "nothing planned stays so";
        EXPECT_EQ(rig.clock.getStepCount(), c.newCounts);

        // The next block, at the same length, counts on from there.
        const auto next = rig.play(c.changeAt + 512, 512, c.lastPlannedAfter);
        EXPECT_FALSE(next.renumbering);
        EXPECT_NEAR(next.position, c.position + 512 / 24000.0 / rig.clock.getTransport().stepLength, 1e-9);
    }
}

TEST(StepClock, ItsOwnClockCarriesOnFromTheHostsLastPosition)
{
    // 1/16 steps (6000 samples) at 120 BPM, blocks of 480 samples: after 25 blocks the host's
    // transport is at quarter note 0.5, step 2. Then the host stops (reporting position 0, as
    // a stopped host may) or plays on without giving a position.
    struct Case
    {
        const char* what;
        TransportState hostAfter;
        bool chordPlaysOn; // the engine still has a chord after the stop (a latched one)
        StepClock::TransportChange change;
        double position; // in steps, of the first block after the change
    };
    TransportState noPosition = TransportState::playingAt(0, sampleRate);
    noPosition.ppqPosition.reset();
    const Case cases[] = {
        {"stopped with a chord playing on", TransportState::stopped(), true,
         StepClock::TransportChange::stopped, 2.0},
        {"stopped with nothing held", TransportState::stopped(), false, StepClock::TransportChange::stopped,
         0.0},
        {"playing without a position", noPosition, false, StepClock::TransportChange::none, 2.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClockRig rig;
        rig.settings.speedIndex = 4; // 1/16
        std::int64_t sample = 0;
        for (; sample < 25 * 480; sample += 480)
            rig.play(sample, 480);

        rig.head.state = c.hostAfter;
        const auto first = rig.play(sample, 480, -1.0, c.chordPlaysOn);
        EXPECT_EQ(first.change, c.change);
        EXPECT_NEAR(first.position, c.position, 1e-9);
        EXPECT_DOUBLE_EQ(rig.clock.getTempo(), 120.0);

        // And on at the same tempo: 480 samples are 0.08 of a step.
        const auto second = rig.play(sample + 480, 480);
        EXPECT_EQ(second.change, StepClock::TransportChange::none);
        EXPECT_NEAR(second.position, c.position + 0.08, 1e-9);
    }
}
} // namespace noteweft
