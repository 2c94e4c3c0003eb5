// Runs the built noteweft-render on small MIDI files and checks the notes each note order,
// the step pattern and the pattern controls play, and that chord changes are followed.
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace noteweft
{

namespace
{
// A C major chord held for two bars, arpeggiated in eighths: sixteen steps.
struct OrderCase
{
    // Names the case in the trace of a failing step.
    const char* name;
    juce::StringArray options;
    // Index s of the rendered notes must match figure[s % size]. For the zigzag, step 5 gives 5 %
    // 4 = 1, so 64.
    std::vector<int> figure; // repeats from step 0
    // 240 ticks at 480 per quarter note. The millisecond case sets 120 instead.
    int stepTicks = eighth;
};
} // namespace

// Two bars are 3840 ticks, so eighths give 16 notes. Each must sit exactly on its step, last one
// step and have velocity 100.
TEST_F(RenderTest, EachNoteOrderPlaysItsFigureInEighths)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 2 * bar));
    // At 120 BPM a quarter note lasts 500 ms, so 125 ms is a sixteenth: 120 ticks and 32 notes
    // over the two bars.
    const std::vector<OrderCase> cases{
        {"linear up", {"--algorithm", "linear"}, {60, 64, 67}},
        {"linear down", {"--direction", "down"}, {67, 64, 60}},
        {"linear zigzag", {"--zigzag"}, {60, 64, 67, 64}},
        {"spiral in from the top", {"--spiral", "in", "--start", "top"}, {67, 60, 64}},
        {"spiral out from the bottom", {"--spiral", "out", "--start", "bottom"}, {64, 67, 60}},
        {"spiral inout", {"--spiral", "inout"}, {67, 60, 64, 60, 67}},
        {"steps of 125 ms are sixteenths at 120 BPM",
         {"--algorithm", "linear", "--set", "speed_type=msec", "--set", "speed_msec=125"},
         {60, 64, 67},
         eighth / 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto notes = notesIn(render(input, "out.mid", c.options));
        const int step = c.stepTicks;
        // The count pins the grid. With 2 * 1920 / 240 = 16, any extra, lost or tail note fails
        // here before the per-step checks.
        ASSERT_EQ(notes.size(), static_cast<std::size_t>(2 * bar / step));
        for (std::size_t s = 0; s < notes.size(); ++s)
        {
            EXPECT_EQ(notes[s].note, c.figure[s % c.figure.size()]) << "step " << s;
            // Ticks are whole numbers held as doubles, so exact equality holds. Step 3 must be at
            // 720.
            EXPECT_EQ(notes[s].tick, static_cast<double>(s * step)) << "step " << s;
            EXPECT_EQ(notes[s].length, static_cast<double>(step)) << "gate 100 % lasts one step";
            EXPECT_EQ(notes[s].velocity, 100);
        }
    }
}

// A 6/8 bar is three quarters, 1440 ticks. Four bars are 5760 ticks, 24 eighths.
TEST_F(RenderTest, ASixEightFilePlaysOnItsEighthNoteGrid)
{
    // Four bars of 6/8 at 120 BPM (a quarter-note tempo): two of A minor, two of E major.
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("six-eight.mid");
    const auto notes =
        notesIn(render(input, "six-eight-out.mid", {"--algorithm", "linear", "--set", "speed=1/8"}));
    ASSERT_EQ(notes.size(), 24u);
    for (std::size_t s = 0; s < notes.size(); ++s)
    {
        EXPECT_EQ(notes[s].tick, static_cast<double>(s * eighth)) << "step " << s;
        EXPECT_EQ(notes[s].length, static_cast<double>(eighth)) << "step " << s;
    }
    // Step 12 is at 12 * 240 = 2880 ticks, the start of the third 6/8 bar, where the second chord
    // begins.
    EXPECT_EQ(notes[12].note, 56) << "the second chord starts on the third bar";
}

TEST_F(RenderTest, RandomOrderDealsEveryNoteOncePerCycleAndReplaceNeverRepeats)
{
    // Four bars of eighths are 32 steps. Key 7 seeds both random renders, so they can be compared.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 4 * bar));

    const auto dealt = pitches(notesIn(render(input, "dealt.mid", {"--algorithm", "random", "--key", "7"})));
    ASSERT_EQ(dealt.size(), 32u);
    // Cycles start at 0, 3, … 27: ten whole cycles. Steps 30 and 31 begin an eleventh that the
    // file ends before it completes.
    for (std::size_t cycle = 0; cycle + 3 <= dealt.size(); cycle += 3)
    {
        std::vector<int> notes(dealt.begin() + static_cast<long>(cycle),
                               dealt.begin() + static_cast<long>(cycle) + 3);
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, cMajor) << "cycle starting at step " << cycle;
    }

    const auto replaced = pitches(notesIn(render(input, "replaced.mid", {"--replace", "--key", "7"})));
    ASSERT_EQ(replaced.size(), 32u);
    // Replace may play a note twice in a cycle but never twice in a row.
    for (std::size_t s = 1; s < replaced.size(); ++s)
        EXPECT_NE(replaced[s], replaced[s - 1]) << "step " << s;
    EXPECT_NE(dealt, replaced);

    // Another key deals another order.
    EXPECT_NE(pitches(notesIn(render(input, "other.mid", {"--algorithm", "random", "--key", "0x8000"}))),
              dealt);
}

// The chord changes at tick 2880, step 12. Linear up does not restart there: step 12 is 12 % 3 =
// 0, the lowest note of the new chord, so 60, 65, 69 and then 60 at step 15.
TEST_F(RenderTest, ChordChangesAreFollowed)
{
    // C major for a bar and a half, then F major over C: Linear up keeps counting steps.
    const auto input =
        write("change.mid", chordFile({{0, cMajor}, {6 * ticksPerQuarter, {60, 65, 69}}}, 2 * bar));
    const auto notes = pitches(notesIn(render(input, "out.mid", {"--algorithm", "linear"})));
    const std::vector<int> expected{60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 65, 69, 60};
    EXPECT_EQ(notes, expected);
}

TEST_F(RenderTest, PatternControlsAreSetByNumberOrDisplayText)
{
    const auto list = runRender({"--list-parameters"});
    EXPECT_EQ(list.exitCode, 0);
    // Each row is the parameter's id, name, default and range as the list prints them. The spacing
    // must match exactly.
    for (const char* row : {"octaves         Octaves         1 oct         1 oct .. 4 oct",
                            "latch           Latch           Off           Off On",
                            "swing           Swing           50.0%         50.0% .. 75.0%",
                            "timing_delay    Delay           0.0% of step  0.0% of step .. 30.0% of step"})
        EXPECT_TRUE(list.output.contains(row)) << row << "\n" << list.output;

    // A held C in eighths over two octaves with a dotted swing; the unit may be typed or not.
    const auto input = write("c.mid", chordFile({{0, {60}}}, bar));
    // The bare numbers and the display texts with units must give the same notes.
    for (const juce::StringArray& values : {juce::StringArray{"octaves=2", "swing=75", "latch=on"},
                                            juce::StringArray{"octaves=2 oct", "swing=75.0%", "latch=On"}})
    {
        SCOPED_TRACE(values.joinIntoString(" "));
        juce::StringArray options{"--algorithm", "linear", "--tail", "0"};
        for (const auto& value : values)
            options.addArray({"--set", value});
        const auto notes = notesIn(render(input, "out.mid", options));
        ASSERT_GE(notes.size(), 8u);
        for (std::size_t s = 0; s < 8; ++s)
        {
            // Two octaves over one held C alternate it with the C an octave up.
            EXPECT_EQ(notes[s].note, s % 2 == 0 ? 60 : 72) << "step " << s;
            // Swing 75 % delays each odd step by half an eighth. Step 1 lands at 240 + 120 = 360.
            EXPECT_EQ(notes[s].tick, double(s * eighth + (s % 2 == 1 ? eighth / 2 : 0))) << "step " << s;
        }
    }

    const auto wrong = runRender(
        {input.getFullPathName(), "-o", path("x.mid").getFullPathName(), "--set", "octaves=5"}, true);
    // Only a non-zero exit is required here, not exactly 1.
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.output.contains("octaves must be from 1 to 4, not 5")) << wrong.output;
}

TEST_F(RenderTest, StepPatternAndPlayingFromTheKeysFromTheCommandLine)
{
    // C E G in eighths: "x - ~ x" over four steps (Pattern Steps becomes 4), levels 100 and 50.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    // Spaces in the pattern are ignored: it has four steps and repeats twice over the bar's eight
    // eighths. Plays fall on steps 0, 3, 4 and 7. Steps 2 and 6 tie after a rest and sound
    // nothing. Levels give 50 on steps 3 and 7.
    const auto notes = notesIn(render(input, "out.mid",
                                      {"--algorithm", "linear", "--tail", "0", "--pattern", "x - ~ x",
                                       "--levels", "100,100,100,50", "--set", "channel=3"}));
    ASSERT_EQ(notes.size(), 4u);
    const double expectedTicks[] = {0.0, 3.0 * eighth, 4.0 * eighth, 7.0 * eighth};
    const int expectedVelocities[] = {100, 50, 100, 50};
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ(notes[i].tick, expectedTicks[i]) << "note " << i;
        EXPECT_EQ(notes[i].velocity, expectedVelocities[i]) << "note " << i;
        EXPECT_EQ(notes[i].length, double(eighth)) << "a tie after a rest sounds nothing";
    }

    // --set pattern_length wins over the count of --pattern; --order played.
    const auto played =
        notesIn(render(write("played.mid", chordFile({{0, {67, 60, 64}}}, bar)), "played-out.mid",
                       {"--order", "played", "--tail", "0", "--pattern", "x-", "--set", "pattern_length=1"}));
    // With a pattern length of 1 only the leading x is used, so the "-" never rests and all eight
    // eighths sound.
    ASSERT_EQ(played.size(), 8u) << "one step of the pattern: every step plays";
    for (std::size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(played[i].note, std::vector<int>({67, 60, 64})[i % 3])
            << "the order the keys came in, note " << i;

    const auto out = path("x.mid").getFullPathName();
    // Each refusal must exit non-zero and print a message containing the given text. The --order
    // case checks only that the option is named.
    const std::pair<juce::StringArray, const char*> refused[] = {
        {{"--pattern", "x o x"}, "--pattern: a step is x (play), - (rest), ~ (tie) or c (chord), not 'o'"},
        {{"--pattern", juce::String::repeatedString("x", 33)}, "--pattern: a pattern has at most 32 steps"},
        {{"--levels", "100,0"}, "--levels: a level is a whole number from 1 to 100, not '0'"},
        {{"--levels", "101"}, "--levels: a level is a whole number from 1 to 100, not '101'"},
        {{"--order", "sideways"}, "--order"},
    };
    for (const auto& [options, message] : refused)
    {
        juce::StringArray arguments{input.getFullPathName(), "-o", out};
        arguments.addArray(options);
        const auto run = runRender(arguments, true);
        EXPECT_NE(run.exitCode, 0) << options.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains(message)) << run.output;
    }
}
} // namespace noteweft
