// The note orders as a host hears them: the default Random order of a new instance, and
// switching between orders while the transport plays.

#include "ArpeggiatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace noteweft
{

using namespace arptest;

namespace
{
constexpr std::int64_t stepSamples = 12000; // 1/8 at 120 BPM and 48 kHz, the default speed
constexpr int blockSize = 512;

/** Plays `steps` steps of 512-sample blocks with the transport running from 0; `beforeBlock`
    runs before each block with the block's first sample and returns the block's input. */
std::vector<MidiEvent> playBlocks(Arpeggiator& arp, int steps,
                                  const std::function<std::vector<MidiEvent>(std::int64_t)>& beforeBlock)
{
    auto& transport = arp.host->playHead.state;
    transport.isPlaying = true;
    std::vector<MidiEvent> output;
    for (std::int64_t start = 0; start + blockSize <= steps * stepSamples; start += blockSize)
    {
        transport.ppqPosition = double(start) / 24000.0;
        transport.timeInSamples = start;
        arp.host->playBlock(start, blockSize, beforeBlock(start), output);
    }
    return output;
}
} // namespace

TEST(AlgorithmHost, ANewInstanceDealsTheHeldChordInRandomOrder)
{
    const std::vector<int> chord{60, 64, 67, 71};
    const int cycles = 8;
    auto playChord = [&](Arpeggiator& arp)
    {
        auto passage = chordPassage(cycles * int(chord.size()) * stepSamples, {60, 64, 67, 71});
        return play(*arp.host, passage, blockSize);
    };

    Arpeggiator fresh(Arpeggiator::asCreated);
    ASSERT_TRUE(fresh.loaded());
    EXPECT_EQ(fresh.setting("algorithm"), "0");
    const auto output = playChord(fresh);
    const auto played = pitches(pairNotes(output));

    // Each cycle of four steps deals every held note once, and no note sounds twice in a row,
    // not even across the seam between two cycles. (A step falls silent only when twenty
    // draws in a row hit the note just played: about once in 10^12 cycles.)
    ASSERT_EQ(played.size(), chord.size() * cycles);
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        std::vector<int> dealt(played.begin() + cycle * 4, played.begin() + cycle * 4 + 4);
        std::sort(dealt.begin(), dealt.end());
        EXPECT_EQ(dealt, chord) << "cycle " << cycle;
    }
    for (std::size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]) << "step " << i;

    // The order comes from the key: another instance with the same key plays the same MIDI,
    // one with another key another order.
    const auto createdKey = fresh.setting("key");
    ASSERT_TRUE(createdKey.isNotEmpty());
    Arpeggiator sameKey(Arpeggiator::asCreated);
    ASSERT_TRUE(sameKey.loaded());
    sameKey.setSettings({{"key", createdKey}});
    EXPECT_EQ(playChord(sameKey), output);

    Arpeggiator otherKey(Arpeggiator::asCreated);
    ASSERT_TRUE(otherKey.loaded());
    otherKey.setSettings({{"key", juce::String(createdKey.getLargeIntValue() + 1)}});
    EXPECT_NE(pitches(pairNotes(playChord(otherKey))), played);
}

TEST(AlgorithmHost, ASwitchTakesEffectAtTheNextBlockAndASwitchBackStartsAfresh)
{
    // Spiral "In" from the top over C E G B: positions 3 0 2 1, that is 71 60 67 64. The chord
    // arrives while Spiral runs, so its figure starts at step 2. Linear (ascending, no
    // restart) then plays the step number modulo 4. A Spiral made afresh at step 9, without
    // a chord change, enters its figure at index (9 - 1) mod 4 = 0; one that had kept its
    // count (started at step 2) would be at index 7 mod 4 = 3.
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.setSettings(
        {{"algorithm", "4"}, {"SpiralParameters.direction", "0"}, {"SpiralParameters.start_position", "1"}});

    // The block holding each step's note-on starts at the step's sample rounded down to
    // the block size; the switch comes right before that block.
    auto blockOfStep = [](int step) { return step * stepSamples / blockSize * blockSize; };
    const auto beforeBlock = [&](std::int64_t start)
    {
        if (start == blockOfStep(5))
            arp.setSettings({{"algorithm", "3"}});
        if (start == blockOfStep(9))
            arp.setSettings({{"algorithm", "4"}});
        if (start == blockOfStep(2))
            return chordOn(0, {60, 64, 67, 71});
        return std::vector<MidiEvent>{};
    };
    const auto output = playBlocks(arp, 13, beforeBlock);

    const auto notes = pairNotes(output);
    const auto ons = noteOnSamples(notes);
    std::vector<std::int64_t> expectedOns;
    for (int step = 2; step < 13; ++step)
        expectedOns.push_back(step * stepSamples);
    EXPECT_EQ(ons, expectedOns);
    EXPECT_EQ(pitches(notes), (std::vector<int>{71, 60, 67,        // Spiral, steps 2 to 4
                                                64, 67, 71, 60,    // Linear, steps 5 to 8
                                                71, 60, 67, 64})); // Spiral afresh, steps 9 to 12
}
} // namespace noteweft
