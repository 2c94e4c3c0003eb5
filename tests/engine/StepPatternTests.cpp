// The step pattern in the engine: which pattern step an arpeggio step uses, rests, ties and
// levels, a change of pattern while notes sound, and the pattern's text forms.

#include "EngineRig.h"
#include "engine/StepPatternText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace noteweft
{

namespace
{
constexpr int sixteenth = 4;               // index of "1/16" among the note values
constexpr std::int64_t stepSamples = 6000; // a sixteenth at 120 BPM and 48 kHz
constexpr std::int64_t barSamples = 16 * stepSamples;

// Reads the step text, then overwrites levels from index 0 with the given values. Later levels
// stay as a new pattern has them.
StepPattern patternOf(const std::string& steps, std::vector<int> levels = {})
{
    StepPattern pattern;
    EXPECT_TRUE(StepPatternText::readSteps(steps, pattern).error.empty()) << steps;
    for (std::size_t i = 0; i < levels.size(); ++i)
        pattern.levels[i] = std::uint8_t(levels[i]);
    return pattern;
}

/** A played note in steps: its step, its length in steps and its velocity. */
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
    return stream << "{step " << note.step << ", " << note.steps << " steps, velocity " << note.velocity
                  << "}";
}

// Every note must start on a step boundary. A note of 12000 samples becomes 2.0 steps.
std::vector<StepNote> inSteps(const std::vector<PlayedNote>& notes)
{
    std::vector<StepNote> result;
    for (const auto& note : notes)
    {
        EXPECT_EQ(note.on % stepSamples, 0) << "a note starts on its step";
        result.push_back({note.on / stepSamples, double(note.length()) / double(stepSamples), note.velocity});
    }
    return result;
}

// The length is given apart from the text, so "x" followed by 31 rests with length 1 uses only the
// "x".
void useSixteenths(EngineRig& rig, const StepPattern& pattern, int length)
{
    rig.settings.speedIndex = sixteenth;
    rig.settings.pattern = pattern;
    rig.settings.patternLength = length;
}
} // namespace

TEST(StepPattern, AnArpeggioStepUsesItsNumberModuloTheLength)
{
    struct Row
    {
        double step;
        int length;
        int index;
    };
    // Worked cases: −1 of 16 is 15 and −17 of 16 is 15, so negative steps wrap like positive ones.
    // A length of 0 counts as 1, giving 0, and 99 counts as 32, so 40 gives 8. NaN and infinity
    // give 0.
    const Row rows[] = {
        {0.0, 16, 0},
        {15.0, 16, 15},
        {16.0, 16, 0},
        {17.0, 16, 1},
        {-1.0, 16, 15},
        {-16.0, 16, 0},
        {-17.0, 16, 15},
        {33.0, 32, 1},
        {5.0, 1, 0},
        {7.0, 3, 1},
        {1.0e12 + 3.0, 4, 3},
        {-1.0e15 - 1.0, 8, 7},
        {1.0e19, 3, 1} /* beyond 64-bit integers */,
        {-1.0e19, 3, 2},
        {5.0, 0, 0} /* lengths are clamped */,
        {40.0, 99, 8},
        {std::numeric_limits<double>::quiet_NaN(), 16, 0},
        {std::numeric_limits<double>::infinity(), 16, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StepPattern::indexOfStep(row.step, row.length), row.index)
            << row.step << " of " << row.length;
}

TEST(StepPattern, RestsTiesAndLevelsShapeTwoBarsOfSixteenths)
{
    struct Row
    {
        const char* name;
        std::string steps;
        std::vector<int> levels;
        int length;
        int velocity;
        std::vector<StepNote> expected; // the notes of the first two bars
    };
    // In the levels row, velocity 127 scales as 127 × 60 % = 76.2 → 76, 127 × 50 % = 63.5 → 64
    // (half up) and 127 × 1 % = 1.27 → 1.
    const Row rows[] = {
        {"a rest and a tie in eight steps",
         "xx-x~xxx",
         {},
         8,
         100,
         {{0, 1, 100},  {1, 1, 100},  {3, 2, 100},  {5, 1, 100},  {6, 1, 100},  {7, 1, 100},
          {8, 1, 100},  {9, 1, 100},  {11, 2, 100}, {13, 1, 100}, {14, 1, 100}, {15, 1, 100},
          {16, 1, 100}, {17, 1, 100}, {19, 2, 100}, {21, 1, 100}, {22, 1, 100}, {23, 1, 100},
          {24, 1, 100}, {25, 1, 100}, {27, 2, 100}, {29, 1, 100}, {30, 1, 100}, {31, 1, 100}}},
        // The last step of the bar is tied over the bar line into the next bar's first two;
        // the first bar's opening ties follow no played note (the press) and sound nothing.
        {"ties across the bar line",
         "~~xxxxxxxxxxxxxx",
         {},
         16,
         100,
         {{2, 1, 100},  {3, 1, 100},  {4, 1, 100},  {5, 1, 100},  {6, 1, 100},  {7, 1, 100},  {8, 1, 100},
          {9, 1, 100},  {10, 1, 100}, {11, 1, 100}, {12, 1, 100}, {13, 1, 100}, {14, 1, 100}, {15, 3, 100},
          {18, 1, 100}, {19, 1, 100}, {20, 1, 100}, {21, 1, 100}, {22, 1, 100}, {23, 1, 100}, {24, 1, 100},
          {25, 1, 100}, {26, 1, 100}, {27, 1, 100}, {28, 1, 100}, {29, 1, 100}, {30, 1, 100}, {31, 3, 100}}},
        {"a tie after a rest sounds nothing",
         "x-~~",
         {},
         4,
         100,
         {{0, 1, 100},
          {4, 1, 100},
          {8, 1, 100},
          {12, 1, 100},
          {16, 1, 100},
          {20, 1, 100},
          {24, 1, 100},
          {28, 1, 100}}},
        {"levels scale the velocity, rounded half up, never below 1",
         "xxxx",
         {100, 60, 1, 50},
         4,
         127,
         {{0, 1, 127},  {1, 1, 76},  {2, 1, 1},    {3, 1, 64},   {4, 1, 127}, {5, 1, 76},   {6, 1, 1},
          {7, 1, 64},   {8, 1, 127}, {9, 1, 76},   {10, 1, 1},   {11, 1, 64}, {12, 1, 127}, {13, 1, 76},
          {14, 1, 1},   {15, 1, 64}, {16, 1, 127}, {17, 1, 76},  {18, 1, 1},  {19, 1, 64},  {20, 1, 127},
          {21, 1, 76},  {22, 1, 1},  {23, 1, 64},  {24, 1, 127}, {25, 1, 76}, {26, 1, 1},   {27, 1, 64},
          {28, 1, 127}, {29, 1, 76}, {30, 1, 1},   {31, 1, 64}}},
        {"a tie's own level counts for nothing",
         "x~",
         {40, 100},
         2,
         100,
         {{0, 2, 40},
          {2, 2, 40},
          {4, 2, 40},
          {6, 2, 40},
          {8, 2, 40},
          {10, 2, 40},
          {12, 2, 40},
          {14, 2, 40},
          {16, 2, 40},
          {18, 2, 40},
          {20, 2, 40},
          {22, 2, 40},
          {24, 2, 40},
          {26, 2, 40},
          {28, 2, 40},
          {30, 2, 40}}},
        {"a three-step pattern against a 4/4 bar",
         "x-x",
         {},
         3,
         100,
         {{0, 1, 100},  {2, 1, 100},  {3, 1, 100},  {5, 1, 100},  {6, 1, 100},  {8, 1, 100},  {9, 1, 100},
          {11, 1, 100}, {12, 1, 100}, {14, 1, 100}, {15, 1, 100}, {17, 1, 100}, {18, 1, 100}, {20, 1, 100},
          {21, 1, 100}, {23, 1, 100}, {24, 1, 100}, {26, 1, 100}, {27, 1, 100}, {29, 1, 100}, {30, 1, 100}}},
        {"only ties: silence", "~~~~", {}, 4, 100, {}},
        {"only the steps within the length count",
         "x-------------------------------",
         {},
         1,
         100,
         {{0, 1, 100},  {1, 1, 100},  {2, 1, 100},  {3, 1, 100},  {4, 1, 100},  {5, 1, 100},  {6, 1, 100},
          {7, 1, 100},  {8, 1, 100},  {9, 1, 100},  {10, 1, 100}, {11, 1, 100}, {12, 1, 100}, {13, 1, 100},
          {14, 1, 100}, {15, 1, 100}, {16, 1, 100}, {17, 1, 100}, {18, 1, 100}, {19, 1, 100}, {20, 1, 100},
          {21, 1, 100}, {22, 1, 100}, {23, 1, 100}, {24, 1, 100}, {25, 1, 100}, {26, 1, 100}, {27, 1, 100},
          {28, 1, 100}, {29, 1, 100}, {30, 1, 100}, {31, 1, 100}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        useSixteenths(rig, patternOf(row.steps, row.levels), row.length);
        rig.settings.velocity = row.velocity;
        // One held pitch: a note never ends early because the next note has its pitch.
        rig.press(0, {60});
        // After two bars the key is released, and a third bar lets the last notes end, so the
        // balance check below sees every note-off.
        rig.runUntil(2 * barSamples, 512);
        rig.release(2 * barSamples, {60});
        rig.runUntil(3 * barSamples, 512);
        auto played = inSteps(rig.notes());
        std::vector<StepNote> firstTwoBars;
        // Only notes starting in steps 0–31 are compared.
        for (const auto& note : played)
            if (note.step < 32)
                firstTwoBars.push_back(note);
        EXPECT_EQ(firstTwoBars, row.expected);
        EXPECT_TRUE(unbalancedNotes(rig.output).empty()) << "a tie leaves no note hanging";
    }
}

TEST(StepPattern, ARestKeepsTheNoteOrderGoingAsAStepLeftOutDoes)
{
    // Linear up over C E G: the order counts every step, so a rest leaves out its note, as a
    // step that probability leaves out does; the Random and Spiral orders are not asked.
    EngineRig rig;
    // Traced over 60 64 67: step 0 plays 60, the rest at step 1 uses up 64, step 2 plays 67, and
    // step 5's rest uses up 67. That gives 60 67 60 64 60 64.
    useSixteenths(rig, patternOf("x-xx"), 4);
    rig.press(0, {60, 64, 67});
    rig.runUntil(8 * stepSamples, 512);
    std::vector<int> pitches;
    for (const auto& note : rig.notes())
        pitches.push_back(note.note);
    EXPECT_EQ(pitches, (std::vector<int>{60, 67, 60, 64, 60, 64}));
}

TEST(StepPattern, APatternChangeTakesTheNextStepAndKeepsASoundingTiedNotesEnd)
{
    EngineRig rig;
    useSixteenths(rig, patternOf("x~~~"), 4);
    rig.press(0, {60, 64, 67, 71});
    // Runs to 1.25 steps. The note tied over steps 0–3 is sounding, and step 1 has already been
    // planned.
    rig.runUntil(stepSamples + stepSamples / 4, 500); // the tied note plays; step 1 is planned
    // The new pattern takes effect with the next step still to be planned.
    rig.settings.pattern = StepPattern{};             // every step plays
    rig.runUntil(8 * stepSamples, 500);
    rig.release(8 * stepSamples, {60, 64, 67, 71});
    rig.runUntil(10 * stepSamples, 500);

    const auto notes = inSteps(rig.notes());
    ASSERT_GE(notes.size(), 5u);
    // Four steps long, with velocity 100.
    EXPECT_EQ(notes[0], (StepNote{0, 4, 100})) << "the tied note keeps the end it started with";
    EXPECT_EQ(notes[1].step, 2) << "step 1 was planned as a tie; step 2 is the first under the new pattern";
    EXPECT_EQ(notes[1].steps, 1.0);
}

TEST(StepPattern, ReleasingTheKeysDoesNotShortenATiedNote)
{
    EngineRig rig;
    useSixteenths(rig, patternOf("x~~~"), 4);
    rig.press(0, {60});
    // The key goes up at step 1, in the middle of the tie. The note must still last its four
    // steps, and nothing follows it.
    rig.release(stepSamples, {60});
    rig.runUntil(6 * stepSamples, 256);
    const auto notes = inSteps(rig.notes());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], (StepNote{0, 4, 100}));
}

TEST(StepPattern, TheSameRenderAtAnyBlockSize)
{
    // The pattern follows the step numbers, so the block size changes nothing but what it
    // always may: a note-on due in a block's last two samples goes out at the next block's
    // first. (An early humanised start can also depend on when the step is planned, so the
    // timing here is delayed only.)
    std::vector<std::vector<PlayedNote>> renders;
    for (const int blockSize : {512, 37, 4096})
    {
        EngineRig rig;
        // The pattern is 13 steps long with nine levels set, so its cycle does not line up with
        // bars or block sizes.
        useSixteenths(rig, patternOf("x~-xx-~x~~x-xxx~", {90, 20, 100, 55, 1, 100, 70, 100, 33}), 13);
        rig.settings.algorithm = AlgorithmType::Random;
        rig.settings.velocityRange = 30;
        rig.settings.gateRange = 40.0f;
        rig.settings.timingDelay = 20.0f;
        rig.settings.probability = 80;
        rig.settings.swing = 62.0f;
        // The press comes 100 samples in, off the step grid.
        rig.press(100, {60, 64, 67, 72});
        rig.release(3 * barSamples + 77, {60, 64, 67, 72});
        rig.runUntil(4 * barSamples, blockSize);
        EXPECT_TRUE(unbalancedNotes(rig.output).empty()) << blockSize;
        renders.push_back(rig.notes());
    }
    ASSERT_GT(renders[0].size(), 10u);
    // A tolerance of 2 samples covers a note-on moved out of a block's last two samples.
    EXPECT_EQ(firstDifference(renders[0], renders[1], 2), "") << "blocks of 37";
    EXPECT_EQ(firstDifference(renders[0], renders[2], 2), "") << "blocks of 4096";
}

TEST(StepPattern, TheEnginePublishesThePatternStepNowDue)
{
    EngineRig rig;
    useSixteenths(rig, patternOf("x-~x"), 6);
    // Before any key is held, the engine reports −1.
    EXPECT_EQ(rig.engine.getPatternStepNow(), -1);
    rig.press(0, {60});
    // Each check is in the middle of a step. Rest and tie steps report their index too, and step
    // 13 of a six-step pattern is index 1.
    for (const int step : {0, 1, 2, 3, 4, 5, 6, 7, 13})
    {
        rig.runUntil(step * stepSamples + stepSamples / 2, 100);
        EXPECT_EQ(rig.engine.getPatternStepNow(), step % 6) << "step " << step;
    }
    // After the release, one more block is run before the check.
    rig.release(rig.now, {60});
    rig.runBlock(100);
    EXPECT_EQ(rig.engine.getPatternStepNow(), -1) << "nothing lit once the keys are up";
}

TEST(StepPatternText, SavedFormsRoundTripAndAnythingElseIsRefused)
{
    auto pattern = patternOf("x-~x", {1, 50, 100, 7});
    // The last step is made a tie, so the saved text must end with "~".
    pattern.kinds[31] = StepKind::tie;
    const auto steps = StepPatternText::stepsText(pattern);
    const auto levels = StepPatternText::levelsText(pattern);
    EXPECT_EQ(steps, "x-~xxxxxxxxxxxxxxxxxxxxxxxxxxxx~");
    // Only the first 13 characters are checked: the four levels set, then the start of the fifth.
    EXPECT_EQ(levels.substr(0, 13), "1,50,100,7,10");
    const auto read = StepPatternText::fromSaved(steps, levels);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, pattern);

    const std::string full = std::string(32, 'x');
    const std::string fullLevels = StepPatternText::levelsText(StepPattern{});
    // Refused: 31 or 33 steps, a space or an unknown letter in the saved steps, levels text cut
    // short or lengthened by an entry, and a first entry of "0", "101", "1e2" or empty. Empty
    // levels text and empty steps text are refused too.
    const std::pair<std::string, std::string> refused[] = {
        {std::string(31, 'x'), fullLevels},
        {std::string(33, 'x'), fullLevels},
        {"x x" + std::string(30, 'x'), fullLevels},
        {std::string(31, 'x') + "o", fullLevels},
        {full, fullLevels.substr(0, fullLevels.size() - 4)},
        {full, fullLevels + ",100"},
        {full, "0" + fullLevels.substr(3)},
        {full, "101" + fullLevels.substr(3)},
        {full, "1e2" + fullLevels.substr(3)},
        {full, ",100" + fullLevels.substr(3)},
        {full, ""},
        {"", fullLevels},
    };
    for (const auto& [badSteps, badLevels] : refused)
        EXPECT_FALSE(StepPatternText::fromSaved(badSteps, badLevels).has_value())
            << badSteps << " / " << badLevels;
}

TEST(StepPatternText, TheShortFormsSetTheFirstStepsOrSayWhy)
{
    StepPattern pattern;
    // The short form allows spaces between steps. The steps after the eight read stay played
    // steps.
    auto result = StepPatternText::readSteps("x x - x ~ x x x", pattern);
    EXPECT_EQ(result.count, 8);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(StepPatternText::stepsText(pattern), "xx-x~xxx" + std::string(24, 'x'));

    result = StepPatternText::readLevels("100, 60,80", pattern);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(int(pattern.levels[1]), 60);
    // Only the three levels given change; the fourth stays as a new pattern has it.
    EXPECT_EQ(int(pattern.levels[3]), 100);

    for (const std::string& text : {std::string("x o x"), std::string(33, 'x')})
    {
        StepPattern scratch;
        EXPECT_FALSE(StepPatternText::readSteps(text, scratch).error.empty()) << text;
    }
    // Refused: out of range (0, 101), an empty entry, text that is not a number, a negative number
    // and an empty text.
    for (const char* text : {"0", "101", "50,,50", "abc", "-5", ""})
    {
        StepPattern scratch;
        EXPECT_FALSE(StepPatternText::readLevels(text, scratch).error.empty()) << text;
    }
}
} // namespace noteweft
