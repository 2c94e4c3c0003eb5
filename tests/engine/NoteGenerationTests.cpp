#include "EngineRig.h"
#include "random/HashRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace noteweft
{

namespace
{
constexpr std::int64_t stepSamples = 12000; // 1/8 at 120 BPM, 48 kHz
constexpr std::int64_t key = 0x5eed;        // the rig's key

double stepOf(const PlayedNote& note)
{
    return double(note.on / stepSamples);
}
} // namespace

TEST(NoteGeneration, VelocityStaysInItsRangeAndComesFromTheStepsDraw)
{
    struct Case
    {
        int velocity, range, lowest, highest;
    };
    for (const auto& c :
         {Case{100, 20, 80, 119}, Case{120, 20, 100, 127}, Case{10, 20, 1, 29}, Case{64, 0, 64, 64}})
    {
        SCOPED_TRACE(testing::Message() << c.velocity << " +- " << c.range);
        EngineRig rig;
        rig.settings.velocity = c.velocity;
        rig.settings.velocityRange = c.range;
        rig.press(0, {60});
        rig.runUntil(1500 * stepSamples, 8192);

        const auto notes = rig.notes();
        ASSERT_EQ(notes.size(), 1500u);
        int lowest = 127, highest = 0;
        for (const auto& note : notes)
        {
            lowest = std::min(lowest, note.velocity);
            highest = std::max(highest, note.velocity);
            if (c.range > 0)
            {
                ASSERT_EQ(note.velocity,
                          hashRandom("Velocity", key, stepOf(note)).nextInt({c.lowest, c.highest + 1}));
            }
        }
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
    }
}

TEST(NoteGeneration, ANoteDrawsWithTheKeyAndSpreadOfTheBlockThatSendsIt)
{
    // A note is planned in an earlier block than the one that sends it. Key and velocity
    // spread change with every block here (the key always differs between the two blocks,
    // the spread is on in either, both or neither), so what the planning block would have
    // drawn differs from what the sending block draws.
    const std::int64_t keys[] = {0x5eed, 7, -1};
    const int ranges[] = {30, 30, 0, 30, 0};
    constexpr int blockSize = 1000;
    EngineRig rig;
    rig.press(0, {60});
    for (int block = 0; block < 300 * int(stepSamples) / blockSize; ++block)
    {
        rig.settings.random.key = keys[block % 3];
        rig.settings.velocityRange = ranges[block % 5];
        rig.runBlock(blockSize);
    }

    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), 300u);
    for (const auto& note : notes)
    {
        const auto block = note.on / blockSize;
        const int range = ranges[block % 5];
        const int expected =
            range > 0 ? hashRandom("Velocity", keys[block % 3], stepOf(note)).nextInt({70, 128}) : 100;
        ASSERT_EQ(note.velocity, expected) << "note at sample " << note.on;
    }
}

TEST(NoteGeneration, ProbabilityDecidesEachStepFromItsDraw)
{
    for (int probability : {0, 30, 100})
    {
        SCOPED_TRACE(probability);
        EngineRig rig;
        rig.settings.probability = probability;
        rig.press(0, {60});
        const int steps = 3000;
        rig.runUntil(steps * stepSamples, 4096);

        std::set<double> expected;
        for (int step = 0; step < steps; ++step)
            if (hashRandom("Probability", key, step).nextInt(101) <= probability)
                expected.insert(step);
        std::set<double> played;
        for (const auto& note : rig.notes())
            played.insert(stepOf(note));
        EXPECT_EQ(played, expected);
        if (probability == 0) // a draw of 0 still plays: about one step in 101
        {
            EXPECT_NEAR(double(played.size()), steps / 101.0, 15.0);
        }
        if (probability == 100)
        {
            EXPECT_EQ(played.size(), std::size_t(steps));
        }
    }
}

TEST(NoteGeneration, AStepDroppedByProbabilityDoesNotReachTheAlgorithm)
{
    // With restart on, the first note the algorithm gives after a chord change is the
    // lowest: dropped steps must leave the change pending.
    EngineRig rig;
    rig.settings.linear.restart = true;
    rig.settings.probability = 25;
    for (int chord = 0; chord < 20; ++chord)
    {
        rig.press(chord * 20 * stepSamples, {60, 64, 67});
        rig.release(chord * 20 * stepSamples + 15 * stepSamples, {60, 64, 67});
    }
    rig.runUntil(400 * stepSamples, 1024);

    const auto notes = rig.notes();
    int chordsHeard = 0;
    std::int64_t previousChord = -1;
    for (const auto& note : notes)
    {
        const std::int64_t chord = note.on / (20 * stepSamples);
        if (chord != previousChord)
        {
            EXPECT_EQ(note.note, 60) << "first note of chord " << chord;
            ++chordsHeard;
        }
        previousChord = chord;
    }
    EXPECT_GT(chordsHeard, 15);
}

TEST(NoteGeneration, GateSetsTheLengthOnTheSampleClock)
{
    struct Case
    {
        float gate, range;
    };
    for (const auto& c : {Case{100, 0}, Case{37.5f, 0}, Case{200, 0}, Case{80, 50}, Case{10, 100}})
    {
        SCOPED_TRACE(testing::Message() << c.gate << " +- " << c.range);
        EngineRig rig;
        rig.settings.gate = c.gate;
        rig.settings.gateRange = c.range;
        rig.press(0, {60, 64});
        rig.runUntil(400 * stepSamples, 4096);

        const auto notes = rig.notes();
        ASSERT_GE(notes.size(), 399u);
        int zeroLength = 0;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const auto& note = notes[i];
            if (note.off < 0)
                continue; // still sounding at the end
            const float low = c.gate / 100.0f - c.range / 100.0f;
            const double gate = c.range > 0 ? low + hashRandom("Gate", key, stepOf(note)).nextFloat() *
                                                        ((c.gate + c.range) / 100.0f - low)
                                            : c.gate / 100.0f;
            // The length counts from the note-on's own sample, so it is the gate in samples
            // exactly, wherever the note starts in its block.
            const auto expected = std::max<std::int64_t>(
                0,
                std::int64_t(std::trunc(gate * stepSamples + ArpeggiatorEngine::roundingAllowanceSamples)));
            ASSERT_EQ(note.length(), expected) << "note " << i;
            zeroLength += note.length() == 0;
        }
        if (c.gate == 10)
        {
            EXPECT_GT(zeroLength, 100) << "a negative length plays as a note of zero length";
        }
    }
}

TEST(NoteGeneration, ANoteIsSwitchedOffBeforeTheSameNoteStartsAgain)
{
    // A single held note: every note-on must be followed by its own note-off before the next
    // one, also when the off and the next on share a sample inside one block, and when a
    // negative gate gives a note of zero length.
    struct Case
    {
        float gate, range;
        int blockSize;
    };
    for (const auto& c : {Case{100, 0, 8192}, Case{100, 0, 4096}, Case{10, 50, 8192}})
    {
        SCOPED_TRACE(testing::Message() << c.gate << " +- " << c.range << ", blocks of " << c.blockSize);
        EngineRig rig;
        rig.settings.gate = c.gate;
        rig.settings.gateRange = c.range;
        rig.press(0, {60});
        rig.runUntil(200 * stepSamples, c.blockSize);

        bool sounding = false;
        for (const auto& event : rig.output)
        {
            if (event.isNoteOn())
            {
                ASSERT_FALSE(sounding) << "at sample " << event.sample;
                sounding = true;
            }
            else if (event.isNoteOff())
            {
                ASSERT_TRUE(sounding) << "at sample " << event.sample;
                sounding = false;
            }
        }
    }
}

TEST(NoteGeneration, TheSameSettingsGiveTheSameMidiAndAnotherKeyDoesNot)
{
    auto render = [](std::int64_t renderKey)
    {
        EngineRig rig;
        auto& p = rig.settings;
        p.random.key = renderKey;
        p.timingDelay = 25.0f;
        p.timingAdvance = -25.0f;
        p.gateRange = 40.0f;
        p.velocityRange = 30;
        p.probability = 80;
        rig.press(1000, {60, 63, 67, 70});
        rig.runUntil(200 * stepSamples, 1000);
        return rig.output;
    };
    EXPECT_EQ(render(12345), render(12345));
    EXPECT_NE(render(12345), render(12346));
}
} // namespace noteweft
