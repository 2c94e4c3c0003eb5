// The held chord as the keys give it, sample by sample, through the built VST3 module:
// overlapping notes of one pitch, and key changes inside blocks of any size.

#include "ArpeggiatorFixture.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

namespace noteweft
{

using namespace arptest;

namespace
{
constexpr std::int64_t samplesPerTick = 50; // 480 ticks a quarter note at 120 BPM and 48 kHz

void addNote(Passage& passage, std::int64_t onTick, std::int64_t offTick, int note, int channel = 2)
{
    passage.input.push_back(MidiEvent::noteOn(onTick * samplesPerTick, note, 90, channel));
    passage.input.push_back(MidiEvent::noteOff(offTick * samplesPerTick, note, channel));
}

/** The events that are not the arpeggiator's own: they came in on channel 2. */
std::vector<MidiEvent> passedThrough(const std::vector<MidiEvent>& output)
{
    std::vector<MidiEvent> others;
    for (const auto& event : output)
        if ((event.bytes[0] & 0x0f) != 0)
            others.push_back(event);
    return others;
}
} // namespace

TEST(KeyTiming, AKeyCountsUntilItsOwnReleaseInLegatoChords)
{
    // C major held until tick 1980 overlaps A minor from tick 1920, as sequencers write it.
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::speed, 4.0f); // 1/16: 120 ticks
    Passage passage;
    passage.lengthInSamples = 3840 * samplesPerTick;
    for (int note : {60, 64, 67})
        addNote(passage, 0, 1980, note);
    for (int note : {57, 60, 64})
        addNote(passage, 1920, 3840, note);
    const auto output = play(*arp.host, passage, 512);

    EXPECT_EQ(passedThrough(output), std::vector<MidiEvent>{}) << "no stray note-off";
    std::vector<int> barTwo;
    for (const auto& note : pairNotes(output))
        if (note.on >= 1920 * samplesPerTick)
            barTwo.push_back(note.note);
    ASSERT_EQ(barTwo.size(), 16u);
    // At tick 1920 both chords are down; from the next step on only A minor is.
    EXPECT_EQ(barTwo[0], 57);
    for (std::size_t i = 1; i < barTwo.size(); ++i)
        EXPECT_EQ(barTwo[i], (std::vector<int>{57, 60, 64})[(i + 16) % 3]) << "step " << i;
}

TEST(KeyTiming, ARandomLegatoFileLeavesNoStrayNoteOff)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::speed, 4.0f);
    juce::Random random(1312);
    Passage passage;
    const int chords = 60;
    passage.lengthInSamples = (chords + 1) * 1920 * samplesPerTick;
    for (int chord = 0; chord < chords; ++chord)
    {
        const int root = 48 + random.nextInt(12);
        const std::int64_t start = chord * 1920;
        const std::int64_t overlap = random.nextInt(240); // the old chord ends a little late
        for (int interval : {0, 3 + random.nextInt(2), 7})
            addNote(passage, start, start + 1920 + overlap, root + interval);
    }
    const auto output = play(*arp.host, passage, 512);

    EXPECT_EQ(passedThrough(output).size(), 0u);
    EXPECT_EQ(unbalancedNotes(output), (std::map<int, int>{})) << "notes left hanging";
    EXPECT_GE(pairNotes(output).size(), std::size_t(chords * 15));
}

TEST(KeyTiming, KeysChangingInsideBlocksGiveTheSameNotesAtEveryBlockSize)
{
    auto render = [](int blockSize)
    {
        Arpeggiator arp;
        arp.set(HostParameters::speed, 0.0f); // 1/32: 3000 samples
        arp.set(HostParameters::gate, 70.0f); // never longer than a step, so no note is cut by its next one
        arp.set(HostParameters::gateRange, 25.0f);
        arp.set(HostParameters::velocityRange, 30.0f);
        arp.set(HostParameters::probability, 80.0f);
        arp.set(HostParameters::timingDelay, 20.0f);
        juce::Random random(77);
        Passage passage;
        passage.lengthInSamples = 600000;
        std::vector<int> held;
        for (std::int64_t sample = 100; sample < 580000; sample += 500 + random.nextInt(9000))
        {
            if (!held.empty() && random.nextBool())
            {
                passage.input.push_back(MidiEvent::noteOff(sample, held.back(), 2));
                held.pop_back();
            }
            else
            {
                const int note = 48 + random.nextInt(24);
                passage.input.push_back(MidiEvent::noteOn(sample, note, 100, 2));
                held.push_back(note);
            }
        }
        return pairNotes(play(*arp.host, passage, blockSize));
    };

    const auto reference = render(512);
    ASSERT_GT(reference.size(), 100u);
    for (int blockSize : {3, 37, 4096, 8192})
    {
        SCOPED_TRACE(blockSize);
        const auto notes = render(blockSize);
        ASSERT_EQ(notes.size(), reference.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].note, reference[i].note) << "note " << i;
            EXPECT_EQ(notes[i].velocity, reference[i].velocity) << "note " << i;
            EXPECT_NEAR(double(notes[i].on), double(reference[i].on), 2.0) << "note " << i;
            EXPECT_EQ(notes[i].length(), reference[i].length()) << "note " << i;
        }
    }
}
} // namespace noteweft
