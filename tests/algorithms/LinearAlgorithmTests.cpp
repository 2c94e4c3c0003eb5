/*
 * Tests the linear note order through TestedLinear, which holds the fixture's settings by
 * reference, so a change to them takes effect at the very next note. A list of Calls becomes
 * getNextNote requests, each with a chord from makeChord. Expected sequences show the pattern
 * position: the step taken modulo the chord size, or modulo the zigzag period 2 × (size − 1) when
 * zigzag is on.
 */
#include "AlgorithmTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace noteweft
{

namespace
{
const std::vector<int> cMajor{60, 64, 67};
const std::vector<int> cMajorSeventh{60, 64, 67, 71};

struct Call
{
    double step;
    std::vector<int> notes;
    bool changed;
};

std::vector<int> play(TestedLinear& algorithm, const std::vector<Call>& calls)
{
    std::vector<int> result;
    for (const auto& call : calls)
        result.push_back(algorithm.getNextNote(call.step, makeChord(call.notes), call.changed));
    return result;
}

// Steps first..last, the chord present from the first step on.
std::vector<Call> steadyChord(const std::vector<int>& notes, int first, int last)
{
    std::vector<Call> calls;
    for (int step = first; step <= last; ++step)
        calls.push_back({double(step), notes, step == first});
    return calls;
}

struct LinearFixture : testing::Test
{
    // Declared before the algorithm, so it exists when TestedLinear binds its reference to it.
    LinearOptions settings;
    TestedLinear algorithm{settings};

    void set(int direction, bool zigzag, bool restart)
    {
        settings.direction = direction;
        settings.zigzag = zigzag;
        settings.restart = restart;
    }
};
} // namespace

TEST_F(LinearFixture, PlaysTheOrderTable)
{
    struct Row
    {
        std::vector<int> notes;
        int direction;
        bool zigzag;
        std::vector<int> expected;
    };
    // Ten steps, 0 to 9, with the chord new at step 0. With zigzag on, three notes repeat every 4
    // steps (60 64 67 64) and two notes every 2, which is why two-note rows look the same either
    // way.
    const std::vector<Row> rows{
        {{}, 0, false, std::vector<int>(10, -1)},
        {{60}, 1, true, std::vector<int>(10, 60)},
        {{60, 64}, 0, false, {60, 64, 60, 64, 60, 64, 60, 64, 60, 64}},
        {{60, 64}, 0, true, {60, 64, 60, 64, 60, 64, 60, 64, 60, 64}},
        {{60, 64}, 1, false, {64, 60, 64, 60, 64, 60, 64, 60, 64, 60}},
        {{60, 64}, 1, true, {64, 60, 64, 60, 64, 60, 64, 60, 64, 60}},
        {cMajor, 0, false, {60, 64, 67, 60, 64, 67, 60, 64, 67, 60}},
        {cMajor, 1, false, {67, 64, 60, 67, 64, 60, 67, 64, 60, 67}},
        {cMajor, 0, true, {60, 64, 67, 64, 60, 64, 67, 64, 60, 64}},
        {cMajor, 1, true, {67, 64, 60, 64, 67, 64, 60, 64, 67, 64}},
        {cMajorSeventh, 0, false, {60, 64, 67, 71, 60, 64, 67, 71, 60, 64}},
        {cMajorSeventh, 1, false, {71, 67, 64, 60, 71, 67, 64, 60, 71, 67}},
        {cMajorSeventh, 0, true, {60, 64, 67, 71, 67, 64, 60, 64, 67, 71}},
        {cMajorSeventh, 1, true, {71, 67, 64, 60, 64, 67, 71, 67, 64, 60}},
        // Directions other than 1 play ascending.
        {cMajor, 2, false, {60, 64, 67, 60, 64, 67, 60, 64, 67, 60}},
        {cMajor, -1, false, {60, 64, 67, 60, 64, 67, 60, 64, 67, 60}},
    };
    // With the chord new at step 0 right after startFresh, following the step and restarting give
    // the same notes, so each row expects one sequence for both.
    for (const auto& row : rows)
        for (bool restart : {false, true})
        {
            set(row.direction, row.zigzag, restart);
            algorithm.startFresh();
            EXPECT_EQ(play(algorithm, steadyChord(row.notes, 0, 9)), row.expected)
                << row.notes.size() << " notes, direction " << row.direction << ", zigzag " << row.zigzag
                << ", restart " << restart;
        }
}

TEST_F(LinearFixture, FollowsTheStepUnlessRestartIsOn)
{
    // Chord from step 4 on.
    set(0, false, false);
    // Without restart the note follows the step: step 4 mod 3 = 1 gives 64. With restart, the
    // chord's first step plays the first note.
    EXPECT_EQ(play(algorithm, steadyChord(cMajor, 4, 11)),
              (std::vector<int>{64, 67, 60, 64, 67, 60, 64, 67}));
    set(0, false, true);
    algorithm.startFresh();
    EXPECT_EQ(play(algorithm, steadyChord(cMajor, 4, 11)),
              (std::vector<int>{60, 64, 67, 60, 64, 67, 60, 64}));

    // B added at step 5.
    auto withAddedNote = steadyChord(cMajor, 0, 4);
    for (int step = 5; step <= 9; ++step)
        withAddedNote.push_back({double(step), cMajorSeventh, step == 5});
    set(0, false, false);
    algorithm.startFresh();
    // Without restart, step 5 mod 4 = 1 gives 64 once the fourth note arrives; with restart the
    // new chord starts over at 60.
    EXPECT_EQ(play(algorithm, withAddedNote), (std::vector<int>{60, 64, 67, 60, 64, 64, 67, 71, 60, 64}));
    set(0, false, true);
    algorithm.startFresh();
    EXPECT_EQ(play(algorithm, withAddedNote), (std::vector<int>{60, 64, 67, 60, 64, 60, 64, 67, 71, 60}));
}

TEST_F(LinearFixture, StepsWithoutANoteStillMoveThePatternOn)
{
    set(0, false, true);
    // Step 2 is skipped, yet step 3 plays position 3 mod 3 = 0, so the position moves on by the
    // step difference rather than by call count.
    const std::vector<Call> calls{
        {0, cMajor, true}, {1, cMajor, false}, {3, cMajor, false}, {4, cMajor, false}, {5, cMajor, false}};
    EXPECT_EQ(play(algorithm, calls), (std::vector<int>{60, 64, 60, 64, 67}));
}

TEST_F(LinearFixture, NegativeStepsContinueThePatternAcrossZero)
{
    set(0, false, false);
    // Negative steps wrap to a non-negative position: −4 mod 3 = 2 gives 67. With zigzag, −4 mod 4
    // = 0 gives 60.
    EXPECT_EQ(play(algorithm, steadyChord(cMajor, -4, 2)), (std::vector<int>{67, 60, 64, 67, 60, 64, 67}));
    set(0, true, false);
    EXPECT_EQ(play(algorithm, steadyChord(cMajor, -4, 2)), (std::vector<int>{60, 64, 67, 64, 60, 64, 67}));
}

TEST_F(LinearFixture, SettingsChangeAtTheNextNoteWithoutRestarting)
{
    set(0, false, false);
    auto calls = steadyChord(cMajorSeventh, 0, 4);
    // Plays steps 0 to 3 only; step 4 is skipped before zigzag turns on.
    play(algorithm, {calls.begin(), calls.end() - 1});
    settings.zigzag = true; // 5 modulo 6 folds to 1
    EXPECT_EQ(algorithm.getNextNote(5, makeChord(cMajorSeventh), false), 64);
}

TEST_F(LinearFixture, ARepressedChordRestartsOnlyWithRestart)
{
    for (bool restart : {true, false})
    {
        set(0, false, restart);
        algorithm.startFresh();
        play(algorithm, steadyChord(cMajor, 0, 7));
        // After the release, the chord pressed again at step 20 plays 20 mod 3 = 2, which is 67,
        // unless restart makes it start from the first note.
        algorithm.reset(); // every key released
        EXPECT_EQ(algorithm.getNextNote(20, makeChord(cMajor), true), restart ? 60 : 67)
            << "restart " << restart;
    }
}

TEST_F(LinearFixture, StartFreshForgetsTheRunningCount)
{
    set(0, false, true);
    play(algorithm, steadyChord(cMajor, 0, 1));                        // position 1 at step 1
    algorithm.startFresh();                                            // position -1, last step 0
    EXPECT_EQ(algorithm.getNextNote(2, makeChord(cMajor), false), 64); // -1 + 2 - 0 = 1
    EXPECT_EQ(algorithm.getType(), 3);
}

TEST_F(LinearFixture, HugeOrOddStepsStayInsideTheChord)
{
    set(1, true, true);
    // Steps beyond int range, at its limits, and NaN; the only requirement is that the result is
    // one of the held notes.
    for (double step : {1e12, -1e12, 2147483647.0, -2147483648.0, std::nan("")})
    {
        const int note = algorithm.getNextNote(step, makeChord(cMajor), false);
        EXPECT_TRUE(note == 60 || note == 64 || note == 67) << step;
    }
}
} // namespace noteweft
