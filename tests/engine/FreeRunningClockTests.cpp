// The clock the arpeggiator runs on while the host's transport is stopped.

#include "engine/FreeRunningClock.h"

#include <gtest/gtest.h>

namespace noteweft
{

TEST(FreeRunningClock, RunsWhileNotesSoundAndRestsAtZeroOtherwise)
{
    FreeRunningClock clock;
    EXPECT_EQ(clock.quarterNotes(), 0.0) << "no tempo taken yet";

    // 24000 samples a quarter note. A key at sample 100 of the first block starts it there:
    // the block begins 100 samples before the clock's 0.
    clock.followTempo(24000);
    clock.startBlock(100);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), -100 / 24000.0);
    clock.endBlock(480, true);
    EXPECT_EQ(clock.getSamples(), 380.0);

    // Running, a key press no longer moves the start.
    clock.startBlock(200);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), 380 / 24000.0);
    for (int block = 0; block < 49; ++block)
    {
        clock.followTempo(24000);
        clock.startBlock(0);
        clock.endBlock(480, true);
    }
    clock.startBlock(0);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), (380 + 49 * 480) / 24000.0);

    // A block with nothing sounding takes it back to rest.
    clock.endBlock(480, false);
    EXPECT_EQ(clock.getSamples(), 0.0);
    clock.startBlock(0);
    EXPECT_EQ(clock.quarterNotes(), 0.0);
}

TEST(FreeRunningClock, CarriesItsPositionOverATempoChangeAndFromAStoppedHost)
{
    FreeRunningClock clock;
    const auto run = [&](int samplesPerQuarter, int samples)
    {
        clock.followTempo(samplesPerQuarter);
        clock.startBlock(0);
        clock.endBlock(samples, true);
    };

    // A quarter note at 24000, then half a quarter note at twice the tempo: 1.5, not the 2.0
    // that the samples run would give at the new tempo alone.
    run(24000, 24000);
    run(12000, 6000);
    clock.followTempo(12000);
    clock.startBlock(0);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), 1.5);

    // From rest it counts from 0 again.
    clock.endBlock(0, false);
    run(24000, 12000);
    clock.startBlock(0);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), 0.5);

    // Carrying on from where the host stopped, at the host's tempo.
    clock.continueFrom(8.25, 12000);
    clock.startBlock(0);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), 8.25);
    clock.endBlock(6000, true);
    clock.startBlock(0);
    EXPECT_DOUBLE_EQ(clock.quarterNotes(), 8.75);
    clock.endBlock(480, false);
    EXPECT_EQ(clock.quarterNotes(), 0.0);
}
} // namespace noteweft
