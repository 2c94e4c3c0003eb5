// The arpeggio as a host receives it: the built VST3 module loaded through JUCE's hosting,
// played block by block with a scripted play head.

#include "ArpeggiatorFixture.h"
#include "plugin/HostParameters.h"
#include "random/HashRandom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace noteweft
{

using namespace arptest;

// Each case derives its step length at 48 kHz: a quarter at 120 BPM is 24000 samples, so 1/8 is
// 12000 and the 1/16 triplet is 6000 × 2/3 = 4000. A 6/8 bar holds three quarters (72000), so two
// per bar gives 36000. 250 ms is 12000 samples whatever the tempo.
TEST(ArpeggioHost, AChordPlaysOnChannelOneInTimeForEachSpeedType)
{
    struct Case
    {
        // Only labels the case in the trace output.
        const char* what;
        float speedType, value;
        double bpm;
        int numerator, denominator;
        // The expected step length in samples; every note-on time and note length is checked
        // against it.
        std::int64_t stepSamples;
    };
    const Case cases[] = {
        {"1/8", 0, 8, 120, 4, 4, 12000},
        {"1/16t", 0, 1, 120, 4, 4, 4000},
        {"1/8 in 6/8", 0, 8, 120, 6, 8, 12000},
        {"8 per bar", 1, 8, 120, 4, 4, 12000},
        {"2 per bar in 6/8", 1, 2, 120, 6, 8, 36000},
        {"250 ms at 90", 2, 250, 90, 4, 4, 12000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        // The speed type picks the parameter the value goes to: 0 a note value, 1 a count per bar,
        // 2 milliseconds.
        arp.set(HostParameters::speedType, c.speedType);
        if (c.speedType == 0)
            arp.set(HostParameters::speed, c.value);
        else if (c.speedType == 1)
            arp.set(HostParameters::speedBar, c.value);
        else
            arp.set(HostParameters::speedMsec, c.value);

        // The chord comes in on channel 4 and not in pitch order; the fixture's Linear order
        // should still deal it as 60 64 67.
        auto passage = chordPassage(7 * c.stepSamples, {64, 60, 67}, 4);
        passage.bpm = c.bpm;
        passage.numerator = c.numerator;
        passage.denominator = c.denominator;
        // Releasing the keys at step 6 of a seven-step passage lets exactly six steps sound, two
        // rounds of the three-note chord.
        for (int note : {60, 64, 67})
            passage.input.push_back(MidiEvent::noteOff(6 * c.stepSamples, note, 4));
        const auto output = play(*arp.host, passage, 512);

        const auto notes = pairNotes(output);
        ASSERT_EQ(notes.size(), 6u);
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].on, std::int64_t(i) * c.stepSamples) << "note " << i;
            // Each note must last exactly one step, so a note ends on the sample where the next
            // one starts.
            EXPECT_EQ(notes[i].length(), c.stepSamples) << "note " << i;
            EXPECT_EQ(notes[i].velocity, 100);
        }
        EXPECT_EQ(pitches(notes), (std::vector<int>{60, 64, 67, 60, 64, 67}));
        // Whatever channel the keys used, every event is checked for channel 1 (low nibble 0).
        for (const auto& event : output)
            EXPECT_EQ(event.bytes[0] & 0x0f, 0) << "channel 1";
    }
}

// A controller on channel 3, pitch bend on channel 1, a system-exclusive message and an unmatched
// note-off on channel 4 must all come out unchanged, in order and alongside the arpeggio.
TEST(ArpeggioHost, OtherMessagesPassThrough)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    auto passage = chordPassage(24000, {60});
    const std::vector<MidiEvent> others{
        {100, {0xB2, 7, 90}},
        {700, {0xE0, 0, 70}},
        {1300, {0xF0, 0x7D, 0x01, 0x02, 0xF7}},
        {2000, {0x83, 50, 0}}, // note-off for a note nobody holds
    };
    for (const auto& event : others)
        passage.input.push_back(event);
    const auto output = play(*arp.host, passage, 512);

    std::vector<MidiEvent> passed;
    // Leaves out only channel-1 note-ons and note-offs, the arpeggiator's own. The channel-1 pitch
    // bend is not a note event, so it stays in the list.
    for (const auto& event : output)
        if (!((event.isNoteOn() || event.isNoteOff()) && (event.bytes[0] & 0x0f) == 0))
            passed.push_back(event);
    ASSERT_EQ(passed.size(), others.size());
    for (std::size_t i = 0; i < others.size(); ++i)
    {
        EXPECT_EQ(passed[i].bytes, others[i].bytes) << "event " << i;
        // VST3 carries controllers and pitch bend as parameter changes, which JUCE's hosting
        // hands over at the start of the block; system-exclusive and note events keep their
        // sample. The engine itself keeps every position (see the engine's own tests).
        const bool viaParameters = (others[i].bytes[0] & 0xf0) == 0xB0 || (others[i].bytes[0] & 0xf0) == 0xE0;
        // Worked example: the controller at 100 arrives at 0 and the pitch bend at 700 arrives at
        // 512, while the system-exclusive message at 1300 and the note-off at 2000 keep their
        // samples.
        EXPECT_EQ(passed[i].sample, viaParameters ? others[i].sample / 512 * 512 : others[i].sample)
            << "event " << i;
    }
    // A 24000-sample passage at the default 1/8 step (12000) gives two arpeggio notes.
    EXPECT_EQ(pairNotes(output).size(), 2u);
}

// In all three setups the arpeggio starts on the key at sample 1000 and keeps stepping from there.
// Only the stopped host still gives a tempo: 90 BPM makes 1/8 = 16000 samples. The other two
// setups fall back to 120 BPM, 12000 samples.
TEST(ArpeggioHost, WithoutARunningTransportItKeepsItsOwnTime)
{
    enum Setup
    {
        stopped,
        noPlayHead,
        noInformation
    };
    for (auto setup : {stopped, noPlayHead, noInformation})
    {
        SCOPED_TRACE(setup);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        auto& state = arp.host->playHead.state;
        state.isPlaying = false;
        state.bpm = 90.0; // a stopped host's tempo still counts; without one it is 120
        if (setup == noPlayHead)
            arp.host->usePlayHead(false);
        if (setup == noInformation)
            state.providesPosition = false;

        std::vector<MidiEvent> output;
        // Blocks of 500 put the chord at offset 0 of the block starting at 1000, so the first
        // note-on is exactly at 1000.
        for (std::int64_t start = 0; start < 60000; start += 500)
            arp.host->playBlock(start, 500, start == 1000 ? chordOn(0, {62}) : std::vector<MidiEvent>{},
                                output);

        const std::int64_t step = setup == stopped ? 16000 : 12000;
        const auto ons = noteOnSamples(pairNotes(output));
        std::vector<std::int64_t> expected;
        for (std::int64_t on = 1000; on < 60000; on += step)
            expected.push_back(on);
        EXPECT_EQ(ons, expected);
    }
}

// At 90 BPM a quarter note is 32000 samples, so the scripted position is sample / 32000 quarters.
TEST(ArpeggioHost, AHostThatPlaysWithoutGivingAPositionStillMovesTheArpeggio)
{
    // At 90 BPM a 1/8 step is 16000 samples. Between samples 48000 and 96000 the host says it
    // plays but gives no position (in one case no tempo either): the arpeggio runs on from the
    // last position at the last tempo, and takes the host's position again when one comes.
    struct Case
    {
        const char* what;
        std::function<void(testhost::TransportState&, std::int64_t)> transport;
        std::int64_t firstKey;
        std::vector<std::int64_t> expected;
    };
    const auto withGap = [](bool tempoToo, double positionAfterGap)
    {
        return [=](testhost::TransportState& state, std::int64_t sample)
        {
            state.isPlaying = true;
            state.bpm = 90.0;
            // The position is set for every block, then either shifted or removed, so each block's
            // play-head state depends only on its start sample.
            state.ppqPosition = double(sample) / 32000.0;
            if (sample >= 96000)
                *state.ppqPosition += positionAfterGap;
            else if (sample >= 48000)
            {
                state.ppqPosition.reset();
                if (tempoToo)
                    state.bpm.reset();
            }
        };
    };
    // Steps every 16000 samples from 0: the chord is held from the first block, so the grid of the
    // host position decides them.
    const std::vector<std::int64_t> everyStep{0,     16000,  32000,  48000,  64000, 80000,
                                              96000, 112000, 128000, 144000, 160000};
    const Case cases[] = {
        {"a gap in the position", withGap(false, 0.0), 0, everyStep},
        {"a gap in the position and the tempo", withGap(true, 0.0), 0, everyStep},
        // After the gap the host is a quarter of a quarter note further on: the step due at
        // the end of the gap comes at once, and the next ones on the host's grid.
        {"a gap, then a position further on",
         withGap(false, 0.25),
         0,
         {0, 16000, 32000, 48000, 64000, 80000, 96000, 104000, 120000, 136000, 152000}},
        // Without any position the arpeggio keeps its own time, from the first key.
        {"never a position",
         [](testhost::TransportState& state, std::int64_t)
         {
             state.isPlaying = true;
             state.bpm = 90.0;
             state.ppqPosition.reset();
         },
         1000,
         {1000, 17000, 33000, 49000, 65000, 81000, 97000, 113000, 129000, 145000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        std::vector<MidiEvent> output;
        for (std::int64_t start = 0; start < 160000; start += 512)
        {
            c.transport(arp.host->playHead.state, start);
            // Only the block containing the key gets the chord, at its offset inside that block.
            // For the key at 1000 that is the block starting at 512, at offset 488.
            const bool keyInBlock = c.firstKey >= start && c.firstKey < start + 512;
            arp.host->playBlock(start, 512,
                                keyInBlock ? chordOn(int(c.firstKey - start), {60, 64, 67})
                                           : std::vector<MidiEvent>{},
                                output);
        }
        EXPECT_EQ(noteOnSamples(pairNotes(output)), c.expected);
    }
}

// At gate 200 each note lasts two steps (24000 samples), so the notes from 12000 and 24000 are
// still sounding when the transport stops at 30720, the start of the block after the played
// passage.
TEST(ArpeggioHost, StoppingTheTransportEndsEveryNoteInThatBlock)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::gate, 200.0f);
    auto passage = chordPassage(30720, {60, 64, 67});
    // play leaves the transport running, so the stop only happens where the loop below clears
    // isPlaying.
    auto output = play(*arp.host, passage, 512);

    arp.host->playHead.state.isPlaying = false;
    for (std::int64_t start = 30720; start < 80000; start += 512)
        arp.host->playBlock(start, 512, {}, output);

    const auto notes = pairNotes(output);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].off, 24000);
    // Both notes still held end at offset 510 of the first stopped block, not at their gated
    // lengths (36000 and 48000).
    EXPECT_EQ(notes[1].off, 30720 + 510);
    EXPECT_EQ(notes[2].off, 30720 + 510);
}

// The loop is 98304 samples, 192 blocks of 512 and about 4.1 quarters. Taking the position modulo
// that length makes ppq jump back to 0 at sample 98304.
TEST(ArpeggioHost, ALoopBackForgetsTheChord)
{
    // In a host other than Cubase a jump back of the position ends the held chord, as a stop
    // does; the chord kept through a loop in Cubase is the engine's host policy, tested on
    // the engine.
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    std::vector<MidiEvent> output;
    auto& state = arp.host->playHead.state;
    state.isPlaying = true;
    // Running 94 blocks past the loop point leaves room for several more 12000-sample steps. Every
    // one of them must stay silent for the check to pass.
    const std::int64_t end = 98304 + 94 * 512;
    for (std::int64_t start = 0; start < end; start += 512)
    {
        state.ppqPosition = double(start % 98304) / 24000.0;
        arp.host->playBlock(start, 512, start == 0 ? chordOn(0, {60, 64, 67}) : std::vector<MidiEvent>{},
                            output);
    }

    std::vector<std::int64_t> expected;
    // Nine notes, at 0 to 96000; nothing after the jump, although the keys were never released.
    for (std::int64_t on = 0; on < 98304; on += 12000)
        expected.push_back(on);
    EXPECT_EQ(noteOnSamples(pairNotes(output)), expected);
}

// Direction 0 rises and 1 falls. Zigzag turns at each end without repeating the end note: with
// four notes, 60 64 67 71 67 64 60 and so on. A single note repeats whatever the settings.
TEST(ArpeggioHost, LinearOrders)
{
    struct Row
    {
        std::initializer_list<int> chord;
        int direction;
        bool zigzag;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {{60, 64, 67}, 0, false, {60, 64, 67, 60, 64, 67, 60, 64, 67, 60}},
        {{60, 64, 67}, 1, false, {67, 64, 60, 67, 64, 60, 67, 64, 60, 67}},
        {{60, 64, 67}, 0, true, {60, 64, 67, 64, 60, 64, 67, 64, 60, 64}},
        {{60, 64, 67}, 1, true, {67, 64, 60, 64, 67, 64, 60, 64, 67, 64}},
        {{60, 64, 67, 71}, 0, true, {60, 64, 67, 71, 67, 64, 60, 64, 67, 71}},
        {{60, 64, 67, 71}, 1, true, {71, 67, 64, 60, 64, 67, 71, 67, 64, 60}},
        {{60, 64}, 1, false, {64, 60, 64, 60, 64, 60, 64, 60, 64, 60}},
        {{60}, 0, true, {60, 60, 60, 60, 60, 60, 60, 60, 60, 60}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.chord.size() << " notes, direction " << row.direction
                                        << ", zigzag " << row.zigzag);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.setSettings({{"LinearParameters.direction", juce::String(row.direction)},
                         {"LinearParameters.zigzag", row.zigzag ? "1" : "0"}});
        EXPECT_EQ(pitches(pairNotes(play(*arp.host, chordPassage(10 * 12000, row.chord), 512))),
                  row.expected);
    }
}

// With restart off, the note follows the step number modulo the chord size. The chord arrives at
// step 4, and 4 mod 3 = 1 gives 64. At step 8 the chord has four notes and 8 mod 4 = 0 gives 60.
// With restart on, each chord change starts again at the lowest note, so step 8 plays 60 right
// after step 7's 60.
TEST(ArpeggioHost, LinearFollowsTheStepOrRestartsWithTheChord)
{
    // C major from step 4 on, B added at step 8.
    for (bool restart : {false, true})
    {
        SCOPED_TRACE(restart);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.setSettings({{"LinearParameters.restart", restart ? "1" : "0"}});
        Passage passage;
        passage.lengthInSamples = 12 * 12000;
        for (int note : {60, 64, 67})
            passage.input.push_back(MidiEvent::noteOn(4 * 12000, note));
        passage.input.push_back(MidiEvent::noteOn(8 * 12000, 71));
        const auto played = pitches(pairNotes(play(*arp.host, passage, 512)));
        EXPECT_EQ(played, restart ? (std::vector<int>{60, 64, 67, 60, 60, 64, 67, 71})
                                  : (std::vector<int>{64, 67, 60, 64, 60, 64, 67, 71}));
    }
}

TEST(ArpeggioHost, VelocityRangesAndProbabilityExtremes)
{
    struct Case
    {
        // The range is [velocity − range, velocity + range), clamped to 1..127. 100 ± 20 gives
        // 80..119; 120 ± 20 is capped at 127; 10 ± 20 is floored at 1 and reaches 29.
        int velocity, range, probability, lowest, highest;
    };
    for (const auto& c : {Case{100, 20, 100, 80, 119}, Case{120, 20, 100, 100, 127}, Case{10, 20, 100, 1, 29},
                          Case{77, 0, 100, 77, 77}, Case{100, 0, 0, 100, 100}})
    {
        SCOPED_TRACE(testing::Message()
                     << c.velocity << " +- " << c.range << ", probability " << c.probability);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::speed, 0); // 1/32: 3000 samples a step
        arp.set(HostParameters::velocity, float(c.velocity));
        arp.set(HostParameters::velocityRange, float(c.range));
        arp.set(HostParameters::probability, float(c.probability));
        // 1200 steps give enough draws that both ends of each velocity range are expected to turn
        // up, which the lowest and highest checks need.
        const int steps = 1200;
        const auto notes = pairNotes(play(*arp.host, chordPassage(steps * 3000, {60}), 4096));

        std::vector<int> expectedSteps;
        for (int step = 0; step < steps; ++step)
            if (c.probability == 100 || hashRandom("Probability", key, step).nextInt(101) <= c.probability)
                expectedSteps.push_back(step);
        ASSERT_EQ(notes.size(), expectedSteps.size());
        int lowest = 127, highest = 0;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            // Block size 4096 does not divide 3000, so this also checks that notes start mid-block
            // at the exact step sample.
            ASSERT_EQ(notes[i].on, expectedSteps[i] * 3000);
            lowest = std::min(lowest, notes[i].velocity);
            highest = std::max(highest, notes[i].velocity);
            if (c.range > 0)
            {
                // The expected velocity uses the same hash seed and the clamped bounds, so the
                // test checks the exact value and not just the range.
                ASSERT_EQ(notes[i].velocity,
                          hashRandom("Velocity", key, expectedSteps[i]).nextInt({c.lowest, c.highest + 1}));
            }
        }
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
        if (c.probability == 0)
        {
            EXPECT_GT(notes.size(), 0u) << "a draw of 0 still plays";
        }
    }
}

namespace
{
/** A passage with every spread on (no advance unless asked), a chord pressed and changed on
    samples that are block boundaries for every block size used. */
std::vector<MidiEvent> spreadPassage(Arpeggiator& arp, int blockSize, float advance = 0.0f)
{
    // The other settings switch on every timing, gate and velocity spread, plus a 70% probability,
    // so the passage varies from note to note.
    arp.set(HostParameters::speed, 4); // 1/16
    arp.set(HostParameters::timingDelay, 20.0f);
    arp.set(HostParameters::timingAdvance, advance);
    arp.set(HostParameters::gate, 80.0f);
    arp.set(HostParameters::gateRange, 30.0f);
    arp.set(HostParameters::velocity, 90.0f);
    arp.set(HostParameters::velocityRange, 30.0f);
    arp.set(HostParameters::probability, 70.0f);
    Passage passage;
    passage.bpm = 140.0;
    // Every key event sits on a multiple of 8192, which each block size used (32 to 8192) divides.
    // Blocks never split a key change, so differences come only from how the arpeggio is timed
    // across blocks.
    passage.lengthInSamples = 8192 * 100;
    for (int note : {60, 64, 67})
    {
        passage.input.push_back(MidiEvent::noteOn(8192 * 2, note));
        passage.input.push_back(MidiEvent::noteOff(8192 * 50, note));
    }
    for (int note : {62, 65, 69, 72})
    {
        passage.input.push_back(MidiEvent::noteOn(8192 * 52, note));
        // Releasing 62 ten blocks before the other three makes the second chord shrink while it
        // plays.
        passage.input.push_back(MidiEvent::noteOff(note == 62 ? 8192 * 80 : 8192 * 90, note));
    }
    return play(*arp.host, passage, blockSize);
}
} // namespace

TEST(ArpeggioHost, BlockSizeDoesNotChangeThePassage)
{
    std::vector<PlayedNote> reference;
    {
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        // The 32-sample run is the reference; the scope destroys that instance before the others
        // load.
        reference = pairNotes(spreadPassage(arp, 32));
    }
    ASSERT_GT(reference.size(), 80u);
    for (int blockSize : {256, 1024, 4096, 8192})
    {
        SCOPED_TRACE(blockSize);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        const auto notes = pairNotes(spreadPassage(arp, blockSize));
        ASSERT_EQ(notes.size(), reference.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].note, reference[i].note) << "note " << i;
            EXPECT_EQ(notes[i].velocity, reference[i].velocity) << "note " << i;
            // Onsets may differ by up to two samples between block sizes; pitch, velocity and
            // length must match exactly.
            EXPECT_NEAR(double(notes[i].on), double(reference[i].on), 2.0) << "note " << i;
            EXPECT_EQ(notes[i].length(), reference[i].length()) << "note " << i;
        }
    }
}

TEST(ArpeggioHost, TheSameRunGivesTheSameMidiOfflineOrInRealTime)
{
    std::vector<MidiEvent> first, second;
    {
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        // Two separate instances rendered offline with the fixture's fixed key must give identical
        // MIDI, event for event.
        arp.host->plugin().setNonRealtime(true);
        first = spreadPassage(arp, 512, -20.0f);
    }
    {
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.host->plugin().setNonRealtime(true);
        second = spreadPassage(arp, 512, -20.0f);
    }
    EXPECT_EQ(first, second);

    // Paced like a real-time host for one second: blocks of 10 ms, each handed over when due.
    auto render = [](bool paced)
    {
        Arpeggiator arp;
        EXPECT_TRUE(arp.loaded());
        // Speed 0 is the 1/32 step of 3000 samples: 16 steps in the second rendered. At gate 150
        // with a 40 range, notes overlap their neighbours.
        arp.set(HostParameters::speed, 0);
        arp.set(HostParameters::gate, 150.0f);
        arp.set(HostParameters::gateRange, 40.0f);
        arp.host->plugin().setNonRealtime(!paced);
        auto& state = arp.host->playHead.state;
        state.isPlaying = true;
        std::vector<MidiEvent> output;
        const auto begin = std::chrono::steady_clock::now();
        for (std::int64_t start = 0; start < 48000; start += 480)
        {
            if (paced)
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(start / 48));
            // At 120 BPM a quarter is 24000 samples; the position follows the block start in both
            // runs.
            state.ppqPosition = double(start) / 24000.0;
            arp.host->playBlock(start, 480, start == 0 ? chordOn(0, {60, 63}) : std::vector<MidiEvent>{},
                                output);
        }
        return output;
    };
    const auto offline = render(false);
    // The offline run must produce more than 20 events before it is compared with the paced one.
    EXPECT_GT(offline.size(), 20u);
    EXPECT_EQ(offline, render(true));
}
} // namespace noteweft
