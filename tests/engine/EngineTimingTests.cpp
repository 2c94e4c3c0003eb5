/*
 * Checks when the arpeggiator engine sounds its steps on a 48 kHz sample timeline, where a quarter
 * note at 120 BPM spans 24000 samples. Each test sets EngineSettings fields, scripts the play head
 * through transportAt, presses and releases keys at chosen samples and runs blocks through
 * EngineRig, then compares note-on samples, lengths and pitches from rig.notes() with expected
 * values. Besides the step lengths, the free-running clock, transport stops, starts and loops, and
 * the ends of blocks, the tests cover speed changes while a chord is held, the cap on events per
 * block, long runs of random speed changes, and the exact arithmetic of
 * TransportInfo::StepOrigin::stepsAt.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
namespace noteweft
{

namespace
{
// Start samples of the rig's notes, as rig.notes() pairs them.
std::vector<std::int64_t> noteOnSamples(const EngineRig& rig)
{
    return noteOnSamples(rig.notes());
}

// Arithmetic series of sample positions; for example everyStep(100352, 12000, 3) gives 100352,
// 112352 and 124352.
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
    // At 48 kHz and 120 BPM a 1/8 step is half of 24000 samples and stays 12000 in 6/8; a 6/8 bar
    // is three quarters, 72000 samples, so 3 per bar gives 24000; 250 ms is 12000 samples whatever
    // the tempo.
    const Case cases[] = {
        {"1/8", 0, 8, 120, 4, 4, 12000},       {"1/16t", 0, 1, 120, 4, 4, 4000},
        {"1/4d", 0, 14, 120, 4, 4, 36000},     {"1/8 in 6/8", 0, 8, 120, 6, 8, 12000},
        {"8 per bar", 1, 8, 120, 4, 4, 12000}, {"3 per bar in 6/8", 1, 3, 120, 6, 8, 24000},
        {"250 ms", 2, 250, 120, 4, 4, 12000},  {"250 ms at 90", 2, 250, 90, 4, 4, 12000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.settings.speedType = static_cast<SpeedType>(c.speedType);
        if (c.speedType == 0)
            rig.settings.speedIndex = int(c.value);
        else if (c.speedType == 1)
            rig.settings.speedBar = c.value;
        else
            rig.settings.speedMsec = c.value;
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
            rig.transportAt = [](std::int64_t) { return TransportState::noAnswer(); };
        // The two keys are held for 36000 samples, giving steps at 10240, 22240 and 34240; the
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
    // Gate 200 makes each note two steps (24000 samples) long, so the notes from 12000 and 24000
    // still sound at 30720.
    rig.settings.gate = 200.0f;
    rig.press(0, {60, 64, 67});
    rig.runUntil(30720, 512); // notes at 0, 12000, 24000 all sound past this point
    auto whilePlaying = rig.transportAt;
    // Later blocks see the state from 30720 with isPlaying cleared and a position that changes per
    // block, so only the playing flag marks the stop.
    rig.transportAt = [&](std::int64_t sample)
    {
        auto transport = whilePlaying(30720);
        transport.isPlaying = false;
        transport.ppqPosition = double(sample); // a stopped host may report anything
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
    // While the host is stopped the free-running clock plays 60 at 0, 12000 and 24000; starting
    // the transport at 24576 drops the key held since before, so no further note follows.
    rig.runUntil(24576, 512);
    rig.playFromZero();
    rig.runUntil(100000, 512);

    EXPECT_EQ(noteOnSamples(rig), everyStep(0, 12000, 3));
}

TEST(EngineTiming, ABackwardJumpKeepsTheChordOnlyWhereTheHostAsksForIt)
{
    for (const bool cubase : {true, false})
    {
        SCOPED_TRACE(cubase ? "Cubase" : "other host");
        // Only the engine built with HostBehaviour{true} is expected to keep the chord across the
        // wrap below.
        EngineRig rig(ArpeggiatorEngine::HostBehaviour{cubase});
        // A loop: at sample 98304 the position returns to 0.
        rig.transportAt = [](std::int64_t sample)
        { return TransportState::playingAt(sample % 98304, 48000.0); };
        rig.press(0, {60, 64, 67});
        rig.runUntil(98304 + 48000, 512);

        // Nine steps from 0 to 96000 come before the wrap; a kept chord adds four at 98304,
        // 110304, 122304 and 134304 before the run ends at 146304.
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
    rig.runBlock(100); // the note at 12000 would be at offset 99: waits
    rig.runUntil(23990, 512);
    for (int i = 0; i < 10; ++i)
        rig.runBlock(2); // blocks this short carry no note-on
    rig.runUntil(40000, 512);

    // 12000 moves to 12001, the first sample of the next block; the 2-sample blocks from 23990
    // never offer 24000 outside their last two samples, so it waits until 24010; 36000 is back on
    // the grid, so a late note-on does not shift later steps.
    EXPECT_EQ(noteOnSamples(rig), (std::vector<std::int64_t>{0, 12001, 24010, 36000}));
}

TEST(EngineTiming, LongBlocksLoseNoStepsAndNotesDoNotOverlap)
{
    // 1/32 at 140 BPM: a 2048-sample block is about 0.8 of a step.
    EngineRig rig;
    rig.settings.speedIndex = 0;
    rig.playFromZero(140.0);
    rig.press(0, {60, 64, 67, 71});
    rig.runUntil(480000, 2048);

    // 48000 * 60 / 140 is about 20571.4 samples a quarter note and an eighth of that about 2571.4
    // a step, so 480000 samples hold ceil(186.7) = 187 notes.
    const double stepSamples = 48000.0 * 60.0 / 140.0 / 8.0;
    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), std::size_t(std::ceil(480000 / stepSamples)));
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_NEAR(double(notes[i].on), i * stepSamples, 2.0) << "note " << i;
        if (i + 1 < notes.size())
        {
            // Each note ends no later than the next starts, and at most 2 samples before it.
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
        auto& p = rig.settings;
        p.speedIndex = 4; // 1/16
        p.timingDelay = 20.0f;
        p.gate = 80.0f;
        p.gateRange = 30.0f;
        p.velocity = 90;
        p.velocityRange = 30;
        p.probability = 70;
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
    // and probability set, larger blocks must give the same pitches, velocities and lengths.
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

TEST(EngineTiming, AChangeOfStepLengthCarriesThePlansOver)
{
    // 120 BPM at 48 kHz: a quarter note is 24000 samples. The chord is held from 0 and the
    // speed changes at `changeAt`, in a host that is not Cubase.
    struct Case
    {
        const char* what;
        int speedType;
        float before, after; // note index, or milliseconds
        std::int64_t changeAt;
        std::vector<std::int64_t> expectedOns;
    };
    // In the first case the 1/16 steps at 0, 6000 and 12000 are planned when 1/8 takes over at
    // 15000, so the next is the 1/8 boundary 24000; from 1/4 to 1/32 at 18000, the step at 24000
    // is already planned and 3000-sample steps follow it.
    const Case cases[] = {
        // Grid steps: the next step is the first of the new length after the last one planned.
        {"1/16 to 1/8 mid-step", 0, 4, 8, 15000, {0, 6000, 12000, 24000, 36000, 48000}},
        {"1/4 to 1/32, next step already planned", 0, 12, 0, 18000, {0, 24000, 27000, 30000, 33000, 36000}},
        {"1/8 to 1/16 in the first half", 0, 8, 4, 3000, {0, 6000, 12000, 18000, 24000, 30000}},
        {"1/4 to 1/32 on a boundary of the new length", 0, 12, 0, 6000, {0, 6000, 9000, 12000, 15000, 18000}},
        // Milliseconds: the step in progress keeps its start; the next follows one new length on.
        {"250 to 125 ms halfway", 2, 250, 125, 18000, {0, 12000, 18000, 24000, 30000, 36000}},
        {"250 to 125 ms, next step already planned",
         2,
         250,
         125,
         21000,
         {0, 12000, 24000, 30000, 36000, 42000}},
        {"125 to 250 ms halfway", 2, 125, 250, 9000, {0, 6000, 18000, 30000, 42000, 54000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        auto& p = rig.settings;
        p.speedType = static_cast<SpeedType>(c.speedType);
        const auto setSpeed = [&](float value)
        {
            if (c.speedType == 0)
                p.speedIndex = int(value);
            else
                p.speedMsec = value;
        };
        // For milliseconds, 250 ms is 12000 samples and 125 ms 6000: a change at 18000 keeps the
        // step begun at 12000 and plays the next at 18000, while 125 to 250 at 9000 keeps 6000 and
        // goes on at 18000.
        setSpeed(c.before);
        rig.press(0, {60, 64, 67});
        // Each changeAt is a multiple of 500 and runUntil stops exactly there, so the new speed
        // applies from the block starting at changeAt.
        rig.runUntil(c.changeAt, 500);
        setSpeed(c.after);
        // Running 1000 samples past the last expected note-on ends before any further step, as the
        // shortest step here is 3000 samples.
        rig.runUntil(c.expectedOns.back() + 1000, 500);

        auto ons = noteOnSamples(rig);
        EXPECT_EQ(ons, c.expectedOns);
        EXPECT_EQ(rig.engine.getHeldNotes().size(), 3) << "the chord is kept";
    }
}

TEST(EngineTiming, OnlyAClockThatMovesBackIsAJump)
{
    // Stopped: the free-running clock goes on through a change of speed and of tempo.
    EngineRig rig;
    rig.stopped();
    rig.press(0, {60, 64});
    // The stopped clock at 120 BPM plays 1/8 steps at 0, 12000 and 24000; 1/4 takes over at 30000
    // (quarter note 1.25), so the next step is quarter note 2, sample 48000.
    rig.runUntil(30000, 500);
    rig.settings.speedIndex = 12; // 1/4: longer steps
    rig.runUntil(60000, 500);
    // From 60000 the stopped host reports 60 BPM; the clock keeps counting from where it stands
    // instead of treating the tempo change as a jump.
    rig.transportAt = [](std::int64_t) { return TransportState::stopped(60.0); };
    rig.runUntil(200000, 500);

    // 1/4 at 60 BPM from quarter note 2.5 (sample 60000) on: 48000 samples a step.
    EXPECT_EQ(noteOnSamples(rig), (std::vector<std::int64_t>{0, 12000, 24000, 48000, 84000, 132000, 180000}));
}

TEST(EngineTiming, ABlockNeverHoldsMoreEventsThanAVst3HostTakes)
{
    struct Case
    {
        const char* what;
        int passingThrough; // controllers in each block
    };
    for (const auto& c : {Case{"steps every 4 samples", 0}, Case{"and controllers that nearly fill it", 2040},
                          Case{"and more controllers than fit", 2100}})
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.settings.speedIndex = 0; // 1/32
        rig.settings.gate = 150.0f;
        rig.playFromZero(90000.0); // 32 samples a quarter note
        rig.press(0, {60, 64, 67});
        // Controllers come every 3 samples from each block's start: 2040 of them span 6120 samples
        // and 2100 span 6300, both inside an 8192-sample block.
        for (std::int64_t block = 0; block < 6; ++block)
            for (int i = 0; i < c.passingThrough; ++i)
                rig.send(block * 8192 + i * 3, {0xB0, 1, std::uint8_t(i & 0x7f)});

        // seen marks how much of rig.output earlier blocks wrote, so written counts this block
        // alone.
        std::size_t seen = 0;
        for (int block = 0; block < 6; ++block)
        {
            // At 4 samples a step, an 8192-sample block holds 2048 steps, each bringing a note-on
            // and a note-off, which is more than the limit allows.
            rig.runBlock(8192);
            const auto written = rig.output.size() - seen;
            EXPECT_LE(written, std::size_t(ArpeggiatorEngine::maximumEventsPerBlock)) << "block " << block;
            if (c.passingThrough == 0)
            {
                EXPECT_GT(written, 1500u) << "the block is filled, not emptied";
            }
            seen = rig.output.size();
        }
        // One stopped block must close every note, so that no pitch in the output is left
        // unbalanced.
        rig.stopped();
        rig.runBlock(8192);

        EXPECT_EQ(unbalancedNotes(rig.output), (std::map<int, int>{})) << "notes left hanging";
    }
}

TEST(EngineTiming, AChordHeldThroughRestlessSpeedChangesKeepsPlaying)
{
    for (const bool playing : {true, false})
    {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        EngineRig rig;
        if (!playing)
            rig.stopped();
        auto& p = rig.settings;
        // The fixed seed makes the 3000 blocks of 64 to 463 samples and their setting changes the
        // same on every run.
        juce::Random random(20261214);
        rig.press(0, {60, 64, 67});
        for (int block = 0; block < 3000; ++block)
        {
            // Each block changes one of speed type, note index 0 to 20, 1 to 32 steps per bar, or
            // 10 to 1000 ms.
            switch (random.nextInt(4))
            {
            case 0:
                p.speedType = static_cast<SpeedType>(random.nextInt(3));
                break;
            case 1:
                p.speedIndex = random.nextInt(21);
                break;
            case 2:
                p.speedBar = float(1 + random.nextInt(32));
                break;
            default:
                p.speedMsec = 10.0f + random.nextFloat() * 990.0f;
                break;
            }
            rig.runBlock(64 + random.nextInt(400));
        }
        // Settling on 1/8 means the next 48000 samples hold four 12000-sample steps; at least
        // three are required.
        p.speedType = SpeedType::note;
        p.speedIndex = 8;
        const auto settled = rig.notes().size();
        rig.runUntil(rig.now + 48000, 512);
        EXPECT_GE(rig.notes().size() - settled, 3u) << "plays once the speed settles";
        EXPECT_GT(settled, 150u) << "kept playing through the changes";
        EXPECT_EQ(rig.engine.getHeldNotes().size(), 3);
    }
}

TEST(EngineTiming, TheFreeRunningClockStartsAtTheKeyThatStartsIt)
{
    for (const int blockSize : {512, 4096})
    {
        SCOPED_TRACE(blockSize);
        EngineRig rig;
        rig.stopped();
        rig.press(300, {60});
        // Whether the key at 300 falls in a 512 or a 4096-sample block, steps are 12000 samples
        // apart from 300.
        rig.runUntil(40000, blockSize);
        EXPECT_EQ(noteOnSamples(rig), (std::vector<std::int64_t>{300, 12300, 24300, 36300}));
    }
}

TEST(EngineTiming, KeysPressedInTheBlockThatStopsTheTransportComeAfterItsNoteOffs)
{
    // Long notes sound when the transport stops; the same key is pressed again early in that
    // long block, and the free-running clock brings a note inside it.
    EngineRig rig;
    rig.settings.speedIndex = 4; // 1/16: 6000 samples
    rig.settings.gate = 200.0f;
    rig.press(0, {60});
    // With 1/16 steps and gate 200, notes start at 0, 6000, 12000, 18000 and 24000 and last 12000
    // samples, so notes still sound when the stop is seen at 24064.
    rig.runUntil(24064, 512);
    rig.stopped();
    rig.press(24064 + 100, {60});
    rig.runBlock(8192);

    // Counts sounding notes per pitch; a note-on while its pitch still sounds fails, so at 30064
    // the note-off must precede the new note-on.
    std::map<int, int> sounding;
    for (const auto& event : rig.output)
    {
        if (event.isNoteOn())
        {
            EXPECT_EQ(sounding[event.noteNumber()]++, 0) << "note-on of a sounding pitch at " << event.sample;
        }
        else if (event.isNoteOff())
        {
            --sounding[event.noteNumber()];
        }
    }
    const auto notes = rig.notes();
    // Five notes come from the playing transport and a sixth from the free-running clock, placed
    // 6000 samples after the block that first sees the stop.
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[5].on, 24064 + 6000);
    EXPECT_EQ(notes[4].off, 24064 + 6000) << "the stop ends the earlier note just before the new one";
}

TEST(EngineTiming, StepsAtAnyLengthAreTheQuotientBitForBit)
{
    // Powers of two take a shortcut through their reciprocal; every position must still come
    // out as the division gives it, down to the last bit, near the ends of the range too.
    const double lengths[] = {0.03125,
                              0.125,
                              0.5,
                              1.0,
                              4.0,
                              std::ldexp(1.0, -1021),
                              std::ldexp(1.0, -1022),
                              std::ldexp(1.0, 1022),
                              std::ldexp(1.0, 1023),
                              std::numeric_limits<double>::denorm_min(),
                              1.0 / 12.0,
                              0.375,
                              -0.5,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    // Three origins: a default-constructed one and two with set fields, one of them holding
    // -1.0e300.
    const TransportInfo::StepOrigin origins[] = {{}, {3.75, 17.0}, {-1.0e300, 0.5}};
    std::mt19937_64 random(7);
    // Lengths include powers of two near both ends of the exponent range, the smallest denormal,
    // non-powers, a negative value, infinity and NaN.
    for (const double length : lengths)
        for (const auto& origin : origins)
            for (int i = 0; i < 2000; ++i)
            {
                // Positions of every magnitude, and of both signs.
                const double position =
                    std::ldexp(double(random() % 1000000) - 500000.0, int(random() % 2100) - 1074 - 20);
                // The position is an integer from -500000 to 499999 scaled by 2 to a power from
                // -1094 to 1005, so it reaches from zero and denormals up to near the largest
                // finite double; the reference is the plain formula, step plus the distance from
                // quarterNotes divided by the length.
                const double expected = origin.step + (position - origin.quarterNotes) / length;
                const double got = origin.stepsAt(position, length);
                // memcmp compares the exact bits, so even a zero of the wrong sign fails; any two
                // NaNs pass whatever their bits.
                ASSERT_TRUE(std::memcmp(&expected, &got, sizeof got) == 0 ||
                            (std::isnan(expected) && std::isnan(got)))
                    << "length " << length << ", position " << position << ": " << got << " instead of "
                    << expected;
            }
}
} // namespace noteweft
