// Playing from the keys as a host hears it, through the built VST3 module: Linear in the
// order the keys went down, velocity from the keys, and the output channel.

#include "ArpeggiatorFixture.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace noteweft
{

using namespace arptest;

namespace
{
// A quarter at 120 BPM lasts half a second, 24000 samples at 48 kHz, so an eighth is 12000; every
// window below is counted in these steps.
constexpr std::int64_t stepSamples = 12000; // the default 1/8 at 120 BPM and 48 kHz

// Keeps the pitches of paired notes whose note-on falls in the half-open span from `from` to `to`;
// a note begun earlier but still sounding is left out.
std::vector<int> pitchesFrom(const std::vector<MidiEvent>& output, std::int64_t from, std::int64_t to)
{
    std::vector<int> pitches;
    for (const auto& note : pairNotes(output))
        if (note.on >= from && note.on < to)
            pitches.push_back(note.note);
    return pitches;
}
} // namespace

TEST(PlayingFromKeysHost, LinearPlaysTheChordInTheOrderItWasPlayed)
{
    struct Row
    {
        const char* name;
        std::vector<MidiEvent> keys;
        std::map<juce::String, juce::String> settings;
        int octaves;
        bool latch;
        std::vector<int> expected; // steps 1 to 6: the step number picks the place in the order
    };
    using E = MidiEvent;
    // 67 goes down first, then 60 and 64, a hundred samples apart, so the played order 67, 60, 64
    // differs from the pitch order and the two orders give different steps.
    const std::vector<MidiEvent> oneAfterAnother{E::noteOn(0, 67), E::noteOn(100, 60), E::noteOn(200, 64)};
    // Step n plays place n modulo the order's length: over 67, 60, 64, step 1 is 60 and step 2 is
    // 64. With two octaves the order 72, 60 gains 84 but not 72's copy of 60, since 72 is held, so
    // the steps read 60, 84, 72. Pressing 67 again after releasing it makes the order 60, 64, 67,
    // so step 1 is 64.
    const Row rows[] = {
        {"pressed one after another",
         oneAfterAnother,
         {{"LinearParameters.order", "1"}},
         1,
         false,
         {60, 64, 67, 60, 64, 67}},
        {"by pitch, as before", oneAfterAnother, {}, 1, false, {64, 67, 60, 64, 67, 60}},
        {"pressed at one sample: the block's order",
         {E::noteOn(0, 64), E::noteOn(0, 67), E::noteOn(0, 60)},
         {{"LinearParameters.order", "1"}},
         1,
         false,
         {67, 60, 64, 67, 60, 64}},
        {"zigzag over the played order",
         oneAfterAnother,
         {{"LinearParameters.order", "1"}, {"LinearParameters.zigzag", "1"}},
         1,
         false,
         {60, 64, 60, 67, 60, 64}},
        {"two octaves: a copy on a held key is left out",
         {E::noteOn(0, 72), E::noteOn(100, 60)},
         {{"LinearParameters.order", "1"}},
         2,
         false,
         {60, 84, 72, 60, 84, 72}},
        {"a second press keeps the first place",
         {E::noteOn(0, 67), E::noteOn(100, 60), E::noteOn(200, 64), E::noteOn(300, 67)},
         {{"LinearParameters.order", "1"}},
         1,
         false,
         {60, 64, 67, 60, 64, 67}},
        {"released and pressed again goes to the end",
         {E::noteOn(0, 67), E::noteOn(100, 60), E::noteOn(200, 64), E::noteOff(300, 67), E::noteOn(400, 67)},
         {{"LinearParameters.order", "1"}},
         1,
         false,
         {64, 67, 60, 64, 67, 60}},
        {"a latched chord keeps its order",
         {E::noteOn(0, 67), E::noteOn(100, 60), E::noteOn(200, 64), E::noteOff(300, 67), E::noteOff(300, 60),
          E::noteOff(300, 64)},
         {{"LinearParameters.order", "1"}},
         1,
         true,
         {60, 64, 67, 60, 64, 67}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        if (!row.settings.empty())
            arp.setSettings(row.settings);
        // Maps an octave count n to (n - 1) / 3, so 1 octave sends 0 and 2 octaves send 1/3.
        arp.host->setParameterNormalised(HostParameters::octaves.id, float(row.octaves - 1) / 3.0f);
        arp.host->setParameterNormalised(HostParameters::latch.id, row.latch ? 1.0f : 0.0f);
        Passage passage;
        passage.lengthInSamples = 8 * stepSamples;
        passage.input = row.keys;
        // Rendered in blocks of 512; every row's keys are down by sample 400, well before step 1
        // starts at 12000.
        const auto output = testhost::play(*arp.host, passage, 512);
        EXPECT_EQ(pitchesFrom(output, stepSamples, 7 * stepSamples), row.expected);
    }
}

TEST(PlayingFromKeysHost, VelocityFromTheKeys)
{
    struct Row
    {
        const char* name;
        std::vector<MidiEvent> keys;
        int octaves;
        int range;
        std::vector<std::pair<int, int>> expected; // (pitch, velocity) of steps 1 to 4; 0: within the range
    };
    using E = MidiEvent;
    // With two octaves the pitch order is 60, 64, 72, 76, so steps 1 to 4 read 64, 72, 76, then
    // 60; 72 takes 30 from its key. In the last row 60 is pressed again 50 samples into step 1, so
    // step 2's 60 carries 120.
    const Row rows[] = {
        {"each note its key's",
         {E::noteOn(0, 60, 30), E::noteOn(0, 64, 90)},
         1,
         0,
         {{64, 90}, {60, 30}, {64, 90}, {60, 30}}},
        {"an octave copy its key's",
         {E::noteOn(0, 60, 30), E::noteOn(0, 64, 90)},
         2,
         0,
         {{64, 90}, {72, 30}, {76, 90}, {60, 30}}},
        {"a key pressed again: its latest press",
         {E::noteOn(0, 60, 30), E::noteOn(0, 64, 90), E::noteOn(stepSamples + 50, 60, 120)},
         1,
         0,
         {{64, 90}, {60, 120}, {64, 90}, {60, 120}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.host->setParameterNormalised(HostParameters::velocitySource.id, 1.0f);
        arp.host->setParameterNormalised(HostParameters::octaves.id, float(row.octaves - 1) / 3.0f);
        Passage passage;
        passage.lengthInSamples = 6 * stepSamples;
        passage.input = row.keys;
        std::vector<std::pair<int, int>> played;
        // Only steps 1 to 4: note-ons from 12000 up to, but not including, 60000.
        for (const auto& note : pairNotes(testhost::play(*arp.host, passage, 512)))
            if (note.on >= stepSamples && note.on < 5 * stepSamples)
                played.emplace_back(note.note, note.velocity);
        EXPECT_EQ(played, row.expected);
    }

    // A range spreads around the key's velocity.
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.host->setParameterNormalised(HostParameters::velocitySource.id, 1.0f);
    // With range 10 and a key of 30, the checks below hold every velocity between 20 and 39.
    arp.set(HostParameters::velocityRange, 10.0f);
    Passage passage;
    passage.lengthInSamples = 64 * stepSamples;
    passage.input = {E::noteOn(0, 60, 30)};
    std::map<int, int> counts;
    for (const auto& note : pairNotes(testhost::play(*arp.host, passage, 4096)))
    {
        EXPECT_GE(note.velocity, 20);
        EXPECT_LE(note.velocity, 39);
        ++counts[note.velocity];
    }
    // More than five distinct velocities shows that the range varies the notes rather than moving
    // them all to one value.
    EXPECT_GT(counts.size(), 5u);
}

TEST(PlayingFromKeysHost, AChannelChangeWhileNotesSoundLeavesNothingHanging)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::gate, 190.0f); // each note still sounds when the next begins
    arp.host->setParameterNormalised(HostParameters::channel.id, 4.0f / 15.0f); // channel 5

    std::vector<MidiEvent> output;
    const int blockSize = 500;
    // The blocks are driven by hand rather than through testhost::play, so the channel can change
    // between two blocks while notes sound.
    for (std::int64_t now = 0; now < 9 * stepSamples; now += blockSize)
    {
        // 36500 is 500 samples after step 3's note-on at 36000, so steps 0 to 3 start on channel 5
        // and the change reaches steps 4 and 5.
        if (now == 3 * stepSamples + 500)
            arp.host->setParameterNormalised(HostParameters::channel.id, 11.0f / 15.0f); // channel 12
        std::vector<MidiEvent> input;
        if (now == 0)
            input = chordOn(0, {60, 64, 67}, 100);
        // Released in the block that ends at 72000, just before step 6, so no note starts there:
        // four note-ons on channel 5 and two on 12.
        if (now == 6 * stepSamples - 500)
            input = chordOff(0, {60, 64, 67});
        auto& state = arp.host->playHead.state;
        state.isPlaying = true;
        // A quarter note is 24000 samples here, so the play head advances one beat every 24000
        // samples.
        state.ppqPosition = double(now) / 24000.0;
        for (auto event : arp.host->processBlock(blockSize, input))
        {
            event.sample += now;
            output.push_back(event);
        }
    }

    std::map<std::pair<int, int>, int> sounding; // (channel, pitch) -> note-ons without note-off
    std::vector<int> noteOnChannels;
    for (const auto& event : output)
    {
        // The status byte's low four bits hold the channel as 0 to 15; adding 1 gives 1 to 16.
        const int channel = (event.bytes[0] & 0x0f) + 1;
        // Counting per channel and pitch means a note-off sent on the new channel for a note begun
        // on the old one fails both here and as hanging.
        auto& count = sounding[std::make_pair(channel, event.noteNumber())];
        if (event.isNoteOn())
        {
            noteOnChannels.push_back(channel);
            ++count;
        }
        else if (event.isNoteOff())
        {
            // The post-decrement compares the count before this note-off, which must be at least
            // 1.
            EXPECT_GT(count--, 0) << "a note-off on channel " << channel << " without its note-on";
        }
    }
    for (const auto& [where, count] : sounding)
        EXPECT_EQ(count, 0) << "hanging: channel " << where.first << ", note " << where.second;
    EXPECT_EQ(noteOnChannels, (std::vector<int>{5, 5, 5, 5, 12, 12}));
}
} // namespace noteweft
