/*
 * Checks where the arpeggiator engine puts its note-ons and note-offs on a 48 kHz sample timeline,
 * where a quarter note at 120 BPM spans 24000 samples. Each test sets tempo, signature, speed or
 * gate, presses and releases chords at chosen samples through EngineRig, runs blocks of a fixed
 * size, and compares the notes paired by rig.notes() with expected sample positions, lengths and
 * pitches. The cases cover the three ways of giving a step length, the free-running clock used
 * without a playing transport, transport stops, starts and loops, the ends of blocks, and
 * independence from block size.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

namespace
{
// Start samples of the rig's notes, in the order rig.notes() pairs them.
std::vector<std::int64_t> noteOnSamples(const EngineRig& rig)
{
    std::vector<std::int64_t> samples;
    for (const auto& note : rig.notes())
        samples.push_back(note.on);
    return samples;
}

// Arithmetic series of sample positions; for example everyStep(10240, 12000, 3) gives 10240, 22240
// and 34240.
std::vector<std::int64_t> everyStep(std::int64_t first, std::int64_t stepSamples, int count)
{
    std::vector<std::int64_t> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(first + i * stepSamples);
    return samples;
}
} // namespace

TEST(EngineTiming, StepsFollowTheSpeedTypeTempoAndSignature)
{
    struct Case
    {
        const char* what;
        int speedType;
        float value; // note index, steps per bar or milliseconds
        double bpm;
        int numerator, denominator;
        std::int64_t stepSamples;
    };
    // At 48 kHz and 120 BPM a 1/8 step is half of 24000 samples, 1/16t is two thirds of 6000, 1/4d
    // is one and a half times 24000, 8 per bar divides a 96000-sample bar, and 250 ms is 12000
    // samples whatever the tempo.
    const Case cases[] = {
        {"1/8", 0, 8, 120, 4, 4, 12000},       {"1/16t", 0, 1, 120, 4, 4, 4000},
        {"1/4d", 0, 14, 120, 4, 4, 36000},     {"1/8 in 6/8", 0, 8, 120, 6, 8, 24000},
        {"8 per bar", 1, 8, 120, 4, 4, 12000}, {"3 per bar in 6/8", 1, 3, 120, 6, 8, 48000},
        {"250 ms", 2, 250, 120, 4, 4, 12000},  {"250 ms at 90", 2, 250, 90, 4, 4, 12000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        *rig.parameters.speed_type = c.speedType;
        if (c.speedType == 0)
            *rig.parameters.speed = int(c.value);
        else if (c.speedType == 1)
            *rig.parameters.speed_bar = c.value;
        else
            *rig.parameters.speed_msec = c.value;
        rig.playFromZero(c.bpm, c.numerator, c.denominator);
        rig.press(0, {60, 64, 67}, 3);
        // The release falls exactly on the seventh step, so six notes sound: two passes of the
        // ascending chord, each a full step long.
        rig.release(6 * c.stepSamples, {60, 64, 67}, 3);
        rig.runUntil(7 * c.stepSamples, 512);

        const auto notes = rig.notes();
        ASSERT_EQ(notes.size(), 6u);
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].on, std::int64_t(i) * c.stepSamples) << "note " << i;
            EXPECT_EQ(notes[i].length(), c.stepSamples) << "note " << i;
            EXPECT_EQ(notes[i].note, (std::vector<int>{60, 64, 67})[i % 3]);
        }
    }
}

TEST(EngineTiming, WithoutTransportItRunsItsOwnClockAt120InFourFour)
{
    enum Setup
    {
        stoppedHost,
        noPlayHead,
        playHeadWithoutAnswer
    };
    for (auto setup : {stoppedHost, noPlayHead, playHeadWithoutAnswer})
    {
        SCOPED_TRACE(setup);
        EngineRig rig;
        if (setup == stoppedHost)
            rig.stopped();
        else if (setup == noPlayHead)
            rig.noPlayHead();
        else
            rig.transportAt = [](std::int64_t) { return std::optional<HostTransport>(); };
        // The two keys are held for 36000 samples, so steps sound at 10240, 22240 and 34240; the
        // release at 46240 coincides with the would-be fourth step, which does not sound.
        rig.press(10240, {60, 64});
        rig.release(10240 + 36000, {60, 64});
        rig.press(100352, {67});
        rig.release(100352 + 36000, {67});
        rig.runUntil(140000, 512);

        // The clock starts when keys are pressed and falls back to 0 once nothing is held
        // or waiting, so each chord starts on a step of its own.
        auto expected = everyStep(10240, 12000, 3);
        for (auto sample : everyStep(100352, 12000, 3))
            expected.push_back(sample);
        EXPECT_EQ(noteOnSamples(rig), expected);
        for (const auto& note : rig.notes())
            EXPECT_EQ(note.length(), 12000);
    }
}

TEST(EngineTiming, StoppingTheTransportSendsEveryNoteOffAndForgetsTheChord)
{
    EngineRig rig;
    *rig.parameters.gate = 200.0f;
    // Gate 200 makes each note two steps long (24000 samples), so the notes from 12000 and 24000
    // still sound at 30720.
    rig.press(0, {60, 64, 67});
    rig.runUntil(30720, 512); // notes at 0, 12000, 24000 all sound past this point
    auto whilePlaying = rig.transportAt;
    // Every later block sees the state captured at 30720 with playing cleared and a position that
    // changes per block, so only the playing flag tells the engine about the stop.
    rig.transportAt = [&](std::int64_t sample)
    {
        auto transport = whilePlaying(30720);
        transport->playing = false;
        transport->ppq = sample; // a stopped host may report anything
        return transport;
    };
    rig.runUntil(100000, 512);

    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].off, 24000); // ended on its own before the stop
    // Both sounding notes end at offset 510 of the first 512-sample block that sees the stop,
    // instead of at 36000 and 48000.
    EXPECT_EQ(notes[1].off, 30720 + 510);
    EXPECT_EQ(notes[2].off, 30720 + 510);
    EXPECT_TRUE(rig.engine.getHeldNotes().isEmpty());
}

TEST(EngineTiming, StartingTheTransportForgetsAChordHeldBefore)
{
    EngineRig rig;
    rig.stopped();
    rig.press(0, {60});
    // With the host stopped, the free-running clock plays 60 at 0, 12000 and 24000; starting the
    // transport at 24576 drops the key held since before, so no further note follows.
    rig.runUntil(24576, 512);
    rig.playFromZero();
    rig.runUntil(100000, 512);

    EXPECT_EQ(noteOnSamples(rig), everyStep(0, 12000, 3));
}

TEST(EngineTiming, ABackwardJumpKeepsTheChordOnlyInCubase)
{
    for (auto host : {juce::PluginHostType::SteinbergCubase10, juce::PluginHostType::UnknownHost})
    {
        const bool cubase = host != juce::PluginHostType::UnknownHost;
        SCOPED_TRACE(cubase ? "Cubase" : "other host");
        EngineRig rig(host);
        // A loop: at sample 98304 the position returns to 0.
        rig.transportAt = [](std::int64_t sample) {
            // The position in quarter notes is sample / 24000 and wraps every 98304 samples (192
            // blocks of 512).
            return HostTransport{true, 120.0, 4, 4, double(sample % 98304) / 24000.0};
        };
        rig.press(0, {60, 64, 67});
        rig.runUntil(98304 + 48000, 512);

        // Nine steps from 0 to 96000 come before the wrap; only when the chord is kept do four
        // more follow at 98304, 110304, 122304 and 134304, before the run ends at 146304.
        auto expected = everyStep(0, 12000, 9);
        if (cubase)
            for (auto sample : everyStep(98304, 12000, 4))
                expected.push_back(sample);
        EXPECT_EQ(noteOnSamples(rig), expected);
        const auto notes = rig.notes();
        if (cubase && notes.size() > 9)
        {
            EXPECT_EQ(notes[9].note, 60) << "the loop start plays what step 0 plays";
        }
    }
}

TEST(EngineTiming, NoteOnsAvoidTheLastTwoSamplesOfABlock)
{
    EngineRig rig;
    rig.press(0, {60});
    rig.runUntil(11901, 512);
    // This block spans 11901 to 12000, so the step at 12000 falls on its last sample.
    rig.runBlock(100); // the note at 12000 would be at offset 99: waits
    rig.runUntil(23990, 512);
    for (int i = 0; i < 10; ++i)
        rig.runBlock(2); // blocks this short carry no note-on
    rig.runUntil(40000, 512);

    // 12000 moves to 12001, the first sample of the next block; the 2-sample blocks from 23990
    // never offer 24000 outside their last two samples, so that step waits until 24010; 36000 is
    // back on the grid, so a delayed note-on does not shift later steps.
    EXPECT_EQ(noteOnSamples(rig), (std::vector<std::int64_t>{0, 12001, 24010, 36000}));
}

TEST(EngineTiming, LongBlocksLoseNoStepsAndNotesDoNotOverlap)
{
    // 1/32 at 140 BPM: a 2048-sample block is about 0.8 of a step.
    EngineRig rig;
    *rig.parameters.speed = 0;
    rig.playFromZero(140.0);
    rig.press(0, {60, 64, 67, 71});
    rig.runUntil(480000, 2048);

    // 48000 * 60 / 140 is about 20571.4 samples a quarter note, and an eighth of that is about
    // 2571.4 samples a step, so 480000 samples hold ceil(186.7) = 187 note-ons.
    const double stepSamples = 48000.0 * 60.0 / 140.0 / 8.0;
    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), std::size_t(std::ceil(480000 / stepSamples)));
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_NEAR(double(notes[i].on), i * stepSamples, 2.0) << "note " << i;
        if (i + 1 < notes.size())
        {
            // Each note ends no later than the next one starts, and at most 2 samples before it.
            EXPECT_LE(notes[i].off, notes[i + 1].on) << "note " << i;
            EXPECT_GE(notes[i].off, notes[i + 1].on - 2) << "note " << i;
        }
    }
}

TEST(EngineTiming, BlockSizeDoesNotChangeThePassage)
{
    auto render = [](int blockSize)
    {
        EngineRig rig;
        auto& p = rig.parameters;
        *p.speed = 4; // 1/16
        *p.timing_delay = 20.0f;
        *p.gate = 80.0f;
        *p.gate_range = 30.0f;
        *p.velocity = 90;
        *p.velocity_range = 30;
        *p.probability = 70;
        rig.playFromZero(140.0);
        rig.press(8192 * 2, {60, 64, 67});
        rig.release(8192 * 60, {60, 64, 67});
        rig.press(8192 * 64, {62, 65, 69, 72});
        rig.release(8192 * 100, {62});
        rig.release(8192 * 110, {65, 69, 72});
        rig.runUntil(8192 * 120, blockSize);
        return rig.notes();
    };

    // A render in 32-sample blocks is the reference; with the delay, gate range, velocity range
    // and probability set, every larger block size must give the same pitches, velocities and
    // lengths.
    const auto reference = render(32);
    ASSERT_GT(reference.size(), 100u);
    for (int blockSize : {256, 1024, 4096, 8192})
    {
        SCOPED_TRACE(blockSize);
        const auto notes = render(blockSize);
        ASSERT_EQ(notes.size(), reference.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].note, reference[i].note) << "note " << i;
            EXPECT_EQ(notes[i].velocity, reference[i].velocity) << "note " << i;
            EXPECT_NEAR(double(notes[i].on), double(reference[i].on), 2.0) << "note " << i;
            // A note's length counts from its own note-on, so the block size cannot change it.
            EXPECT_EQ(notes[i].length(), reference[i].length()) << "note " << i;
        }
    }
}
