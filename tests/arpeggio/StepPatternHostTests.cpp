// The step pattern as a host hears it, through the built VST3 module: rests, ties and levels
// over two bars of sixteenths, a pattern changed while notes sound, and the same render at
// any block size. The pattern's steps reach the plug-in through its saved state, its length
// as the Pattern Steps parameter.

#include "ArpeggiatorFixture.h"
#include "SixteenthGrid.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace noteweft
{

using namespace arptest;

namespace
{

/** All 32 steps: `steps` for the first ones, play for the rest. */
juce::String fullSteps(const std::string& steps)
{
    // Pads to 32 steps with 'x', so `steps` must be at most 32 characters; an empty string gives
    // 32 playing steps.
    return juce::String(steps + std::string(32 - steps.size(), 'x'));
}

// Takes the levels by value, so padding to 32 with 100 never touches the caller's vector; more
// than 32 levels are cut to 32.
juce::String fullLevels(std::vector<int> levels)
{
    levels.resize(32, 100);
    juce::StringArray texts;
    for (const int level : levels)
        texts.add(juce::String(level));
    return texts.joinIntoString(",");
}

// Steps and levels go in through saved state, and the length through its parameter, mapped as (n -
// 1) / 31.
void usePattern(Arpeggiator& arp, const std::string& steps, const std::vector<int>& levels, int length)
{
    arp.setSettings({{"Pattern.steps", fullSteps(steps)}, {"Pattern.levels", fullLevels(levels)}});
    arp.host->setParameterNormalised(HostParameters::patternLength.id, float(length - 1) / 31.0f);
}

/** (step, length in steps, velocity) of each note. */
struct StepNote
{
    std::int64_t step;
    double steps;
    int velocity;
    bool operator==(const StepNote& other) const
    {
        return step == other.step && steps == other.steps && velocity == other.velocity;
    }
};

std::ostream& operator<<(std::ostream& stream, const StepNote& note)
{
    return stream << "{" << note.step << ", " << note.steps << ", " << note.velocity << "}";
}

// Turns each paired note into its step index, its length in steps and its velocity. A note-on off
// the grid fails the check but is still recorded, with its step rounded down.
std::vector<StepNote> inSteps(const std::vector<MidiEvent>& output)
{
    std::vector<StepNote> result;
    for (const auto& note : pairNotes(output))
    {
        EXPECT_EQ(note.on % stepSamples, 0) << "note-on at " << note.on;
        result.push_back({note.on / stepSamples, double(note.length()) / double(stepSamples), note.velocity});
    }
    return result;
}
} // namespace

TEST(StepPatternHost, PatternsShapeOnsetsLengthsAndVelocitiesOverTwoBars)
{
    struct Row
    {
        const char* name;
        std::string steps;
        std::vector<int> levels;
        int length;
        std::vector<StepNote> expected;
    };
    // In "x-x~", step 0 plays one step and step 1 rests. Step 2 at level 50 is tied through step
    // 3, so it lasts two steps and keeps 50 rather than step 3's 100. In the second row, neither
    // the leading '~' nor the one after the rest starts a note. Step 15 ties into the next bar's
    // step 0, so 15 lasts two steps and 16 starts nothing.
    const Row rows[] = {
        {"rest, tie and accents in four steps",
         "x-x~",
         {100, 100, 50, 100},
         4,
         {{0, 1, 100},
          {2, 2, 50},
          {4, 1, 100},
          {6, 2, 50},
          {8, 1, 100},
          {10, 2, 50},
          {12, 1, 100},
          {14, 2, 50},
          {16, 1, 100},
          {18, 2, 50},
          {20, 1, 100},
          {22, 2, 50},
          {24, 1, 100},
          {26, 2, 50},
          {28, 1, 100},
          {30, 2, 50}}},
        {"a tie across the bar line, and one after a rest",
         "~x-~xxxxxxxxxxxx",
         {},
         16,
         {{1, 1, 100},  {4, 1, 100},  {5, 1, 100},  {6, 1, 100},  {7, 1, 100},  {8, 1, 100},  {9, 1, 100},
          {10, 1, 100}, {11, 1, 100}, {12, 1, 100}, {13, 1, 100}, {14, 1, 100}, {15, 2, 100}, {17, 1, 100},
          {20, 1, 100}, {21, 1, 100}, {22, 1, 100}, {23, 1, 100}, {24, 1, 100}, {25, 1, 100}, {26, 1, 100},
          {27, 1, 100}, {28, 1, 100}, {29, 1, 100}, {30, 1, 100}, {31, 2, 100}}},
        {"the default pattern plays every step",
         "",
         {},
         16,
         {{0, 1, 100},  {1, 1, 100},  {2, 1, 100},  {3, 1, 100},  {4, 1, 100},  {5, 1, 100},  {6, 1, 100},
          {7, 1, 100},  {8, 1, 100},  {9, 1, 100},  {10, 1, 100}, {11, 1, 100}, {12, 1, 100}, {13, 1, 100},
          {14, 1, 100}, {15, 1, 100}, {16, 1, 100}, {17, 1, 100}, {18, 1, 100}, {19, 1, 100}, {20, 1, 100},
          {21, 1, 100}, {22, 1, 100}, {23, 1, 100}, {24, 1, 100}, {25, 1, 100}, {26, 1, 100}, {27, 1, 100},
          {28, 1, 100}, {29, 1, 100}, {30, 1, 100}, {31, 1, 100}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::speed, sixteenth);
        usePattern(arp, row.steps, row.levels, row.length);
        // Four steps more, so that the second bar's last notes end inside the passage.
        auto passage = chordPassage(2 * barSamples + 4 * stepSamples, {60});
        std::vector<StepNote> firstTwoBars;
        for (const auto& note : inSteps(testhost::play(*arp.host, passage, 512)))
            if (note.step < 32)
                firstTwoBars.push_back(note);
        EXPECT_EQ(firstTwoBars, row.expected);
    }
}

TEST(StepPatternHost, AChangeWhilePlayingTakesTheNextStepAndKeepsATiedNotesEnd)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::speed, sixteenth);
    // One note tied over all four steps of the pattern.
    usePattern(arp, "x~~~", {}, 4);

    std::vector<MidiEvent> output;
    const auto chord = chordOn(0, {60, 64, 67, 71}, 100);
    const int blockSize = 500;
    for (std::int64_t now = 0; now < 8 * stepSamples; now += blockSize)
    {
        // 9500 lies inside step 1, which spans 6000 to 12000, while the first note's tie is still
        // running.
        if (now == 3000 + 6000 + 500) // a quarter into step 1: step 2 is not planned yet
            usePattern(arp, "", {}, 4);
        auto& state = arp.host->playHead.state;
        state.isPlaying = true;
        state.ppqPosition = double(now) / 24000.0;
        for (auto event : arp.host->processBlock(blockSize, now == 0 ? chord : std::vector<MidiEvent>{}))
        {
            event.sample += now;
            output.push_back(event);
        }
    }
    const auto notes = pairNotes(output);
    ASSERT_GE(notes.size(), 4u);
    EXPECT_EQ(notes[0].on, 0);
    // The tie planned at step 0 still ends at 24000, even though step 2 already plays under the
    // new pattern.
    EXPECT_EQ(notes[0].off, 4 * stepSamples) << "the tied note keeps the end it started with";
    EXPECT_EQ(notes[1].on, 2 * stepSamples) << "the first step planned after the change plays";
    // The new step is untied, so it lasts exactly one step, 6000 samples.
    EXPECT_EQ(notes[1].length(), stepSamples);
}

TEST(StepPatternHost, TheSameNotesAtAnyBlockSize)
{
    // Up to the two samples a note-on waits when it falls due at a block's very end.
    std::vector<std::vector<PlayedNote>> renders;
    // 37 divides neither a step nor 512, so steps and events fall at shifting positions within the
    // blocks.
    for (const int blockSize : {512, 37, 4096})
    {
        // Each render is set up identically, so the block size is the only difference between
        // them.
        Arpeggiator arp(4096);
        ASSERT_TRUE(arp.loaded());
        arp.setSettings({{"algorithm", "0"}});
        arp.set(HostParameters::speed, sixteenth);
        // Velocity range, timing delay and probability add variation that must still come out the
        // same at every block size.
        arp.set(HostParameters::velocityRange, 20.0f);
        arp.set(HostParameters::timingDelay, 15.0f);
        arp.set(HostParameters::probability, 85.0f);
        // Sixteen steps mixing rests and ties, and seven levels with the rest padded to 100. A
        // length of 13 makes the pattern drift against the 16-step bar.
        usePattern(arp, "x~-xx-~x~~x-xxx~", {90, 20, 100, 55, 1, 100, 70}, 13);
        auto passage = chordPassage(3 * barSamples, {60, 64, 67, 72});
        // Released 101 samples after bar two starts, off the step grid, so the release lands at a
        // different point within a block for each block size.
        for (const auto& off : chordOff(2 * barSamples + 101, {60, 64, 67, 72}))
            passage.input.push_back(off);
        renders.push_back(pairNotes(testhost::play(*arp.host, passage, blockSize)));
    }
    // More than ten notes, so a silent render cannot pass as a match.
    ASSERT_GT(renders[0].size(), 10u);
    // An empty text from firstDifference means the two renders match to within 2 samples.
    EXPECT_EQ(firstDifference(renders[0], renders[1], 2), "") << "blocks of 37";
    EXPECT_EQ(firstDifference(renders[0], renders[2], 2), "") << "blocks of 4096";
}
} // namespace noteweft
