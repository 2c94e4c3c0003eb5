/*
 * Tests the spiral figure over a held chord taken by position from low to high. In alternates
 * between the two outer notes and works toward the middle, beginning at the top or the bottom. Out
 * plays the In figure backwards, and In-Out and Out-In join the two into one figure. The fixture
 * owns a single SpiralOptions that the spiral under test is built from, so choose() edits the
 * settings while restart() clears the running state. Steps go through playSteps, and the cases
 * cover fixed tables, chord and settings changes mid-run, gaps and backward jumps in the step
 * number, reset and startFresh, out-of-range settings and every chord size up to HeldNoteSet
 * capacity.
 */
#include "AlgorithmTestHelpers.h"

#include "algorithms/AlgorithmType.h"
#include "algorithms/SpiralAlgorithm.h"
#include "engine/EngineSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace noteweft
{

namespace
{
using Notes = std::vector<int>;

constexpr int bottom = 0;
constexpr int top = 1;

struct SpiralTest : ::testing::Test
{
    SpiralOptions parameters;
    // Declared after parameters because it is built from them; choose() edits parameters in place,
    // and the settings-change test expects the very next step to follow that edit.
    TestedSpiral spiral{parameters};

    void choose(std::int32_t direction, std::int32_t startPosition)
    {
        parameters.direction = direction;
        parameters.start_position = startPosition;
    }

    /** A new object on the present settings, as the engine's start state. */
    TestedSpiral& restart()
    {
        // Dropping the running figure here makes each table row start from the same state,
        // whatever the previous row left behind.
        spiral.startFresh();
        return spiral;
    }
};

struct FigureCase
{
    std::vector<int> held;
    std::int32_t direction;
    std::int32_t startPosition;
    Notes expected; // steps 0 to 11
};

TEST_F(SpiralTest, PlaysEachFigureForTwelveStepsFromAFreshChord)
{
    // In and Out repeat every n steps, In-Out and Out-In every 2n − 1: for 60 64 67 from the top,
    // In-Out plays 67 60 64 60 67 and starts again at step 5.
    const std::vector<FigureCase> cases{
        {{60, 64}, 0, top, {64, 60, 64, 60, 64, 60, 64, 60, 64, 60, 64, 60}},
        {{60, 64}, 0, bottom, {60, 64, 60, 64, 60, 64, 60, 64, 60, 64, 60, 64}},
        {{60, 64}, 2, top, {64, 60, 64, 64, 60, 64, 64, 60, 64, 64, 60, 64}},
        {{60, 64, 67}, 0, top, {67, 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64}},
        {{60, 64, 67}, 0, bottom, {60, 67, 64, 60, 67, 64, 60, 67, 64, 60, 67, 64}},
        {{60, 64, 67}, 1, top, {64, 60, 67, 64, 60, 67, 64, 60, 67, 64, 60, 67}},
        {{60, 64, 67}, 1, bottom, {64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67, 60}},
        {{60, 64, 67}, 2, top, {67, 60, 64, 60, 67, 67, 60, 64, 60, 67, 67, 60}},
        {{60, 64, 67}, 2, bottom, {60, 67, 64, 67, 60, 60, 67, 64, 67, 60, 60, 67}},
        {{60, 64, 67}, 3, top, {64, 60, 67, 60, 64, 64, 60, 67, 60, 64, 64, 60}},
        {{60, 64, 67}, 3, bottom, {64, 67, 60, 67, 64, 64, 67, 60, 67, 64, 64, 67}},
        {{60, 64, 67, 71}, 0, top, {71, 60, 67, 64, 71, 60, 67, 64, 71, 60, 67, 64}},
        {{60, 64, 67, 71}, 0, bottom, {60, 71, 64, 67, 60, 71, 64, 67, 60, 71, 64, 67}},
        {{60, 64, 67, 71}, 1, top, {64, 67, 60, 71, 64, 67, 60, 71, 64, 67, 60, 71}},
        {{60, 64, 67, 71}, 1, bottom, {67, 64, 71, 60, 67, 64, 71, 60, 67, 64, 71, 60}},
        {{60, 64, 67, 71}, 2, top, {71, 60, 67, 64, 67, 60, 71, 71, 60, 67, 64, 67}},
        {{60, 64, 67, 71}, 3, bottom, {67, 64, 71, 60, 71, 64, 67, 67, 64, 71, 60, 71}},
        {{60, 64, 67, 71, 74}, 0, top, {74, 60, 71, 64, 67, 74, 60, 71, 64, 67, 74, 60}},
        {{60, 64, 67, 71, 74}, 1, bottom, {67, 71, 64, 74, 60, 67, 71, 64, 74, 60, 67, 71}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.held.size() << " notes, direction " << c.direction
                                          << ", start position " << c.startPosition);
        choose(c.direction, c.startPosition);
        EXPECT_EQ(playSteps(restart(), makeChord(c.held), 0, 12), c.expected);
    }
}

TEST_F(SpiralTest, EmptyAndSingleNoteChordsIgnoreTheSettings)
{
    for (const std::int32_t direction : {0, 1, 2, 3})
        for (const std::int32_t startPosition : {bottom, top})
        {
            SCOPED_TRACE(::testing::Message() << "direction " << direction << ", start " << startPosition);
            choose(direction, startPosition);
            // -1 marks a step with nothing to play.
            EXPECT_EQ(playSteps(restart(), HeldNoteSet{}, 0, 12), Notes(12, -1));
            EXPECT_EQ(playSteps(restart(), makeChord({60}), 0, 12), Notes(12, 60));
        }
}

TEST_F(SpiralTest, ChordChangeRestartsTheFigureAtThatStep)
{
    choose(SpiralAlgorithm::InOut, top);
    // Steps 0 to 4 cover the whole three-note In-Out figure 67 60 64 60 67.
    auto notes = playSteps(spiral, makeChord({60, 64, 67}), 0, 5);
    // Without a trailing false, the new chord is reported at step 5, so the four-note figure 71 60
    // 67 64 67 60 71 puts its index 0 on that step.
    const auto rest = playSteps(spiral, makeChord({60, 64, 67, 71}), 5, 7);
    notes.insert(notes.end(), rest.begin(), rest.end());

    EXPECT_EQ(notes, (Notes{67, 60, 64, 60, 67, 71, 60, 67, 64, 67, 60, 71}));
}

TEST_F(SpiralTest, SettingsChangeRebuildsTheFigureWithoutRestartingTheCount)
{
    const auto chord = makeChord({60, 64, 67, 71});
    choose(SpiralAlgorithm::In, top);
    auto notes = playSteps(spiral, chord, 0, 5);
    // Out from the top reverses 71 60 67 64 into 64 67 60 71; the count is kept, so step 5 lands
    // on index 1, which is 67.
    choose(SpiralAlgorithm::Out, top);
    const auto rest = playSteps(spiral, chord, 5, 5, false);
    notes.insert(notes.end(), rest.begin(), rest.end());

    EXPECT_EQ(notes, (Notes{71, 60, 67, 64, 71, 67, 60, 71, 64, 67}));
}

TEST_F(SpiralTest, FirstCallWithoutChordChangeEntersTheFigureByItsStep)
{
    // The chord was reported to the previously selected algorithm: the count runs from -1 at
    // step 0, so step 10 lands on index 9.
    EXPECT_EQ(playSteps(spiral, makeChord({60, 64, 67}), 10, 4, false), (Notes{67, 60, 64, 67}));
}

TEST_F(SpiralTest, CountFollowsTheStepNumbersAcrossGapsAndBackwardJumps)
{
    const auto chord = makeChord({60, 64, 67}); // "In" from the top: 67 60 64
    EXPECT_EQ(playSteps(spiral, chord, 0, 3), (Notes{67, 60, 64}));

    // Back to step -4: the count becomes -4, which wraps to index 2.
    EXPECT_EQ(spiral.getNextNote(-4.0, chord, false), 64);
    // Steps that sounded nothing still move the figure on: -4 to 0 is four entries.
    EXPECT_EQ(spiral.getNextNote(0.0, chord, false), 67);
    // Step 5 wraps to index 2 of the three-entry figure, giving 64 again.
    EXPECT_EQ(spiral.getNextNote(5.0, chord, false), 64);
}

TEST_F(SpiralTest, ResetDropsTheFigureAndZeroesTheCount)
{
    playSteps(spiral, makeChord({60, 64, 67}), 0, 2); // count 1 at step 1
    spiral.reset();
    EXPECT_EQ(spiral.getNextNote(2.0, HeldNoteSet{}, false), -1);

    // Without a reported chord change the figure is still rebuilt for the chord now held, and
    // the count runs on from 0: step 4 is index 3 of 71 60 67 64.
    EXPECT_EQ(spiral.getNextNote(4.0, makeChord({60, 64, 67, 71}), false), 64);
}

TEST_F(SpiralTest, StartFreshForgetsTheRunningFigure)
{
    const auto chord = makeChord({60, 64, 67});
    playSteps(spiral, chord, 0, 7);
    spiral.startFresh();
    // As on a first call, the count runs from -1 at step 0: step 10 is index 9, which wraps to 0
    // and gives 67.
    EXPECT_EQ(playSteps(spiral, chord, 10, 4, false), (Notes{67, 60, 64, 67}));
    EXPECT_EQ(spiral.getType(), AlgorithmType::Spiral);
}

TEST_F(SpiralTest, SettingsOnlyAStoredStateCanHoldPlayAsInFromTheTop)
{
    const auto chord = makeChord({60, 64, 67, 71});
    const Notes inFromTop{71, 60, 67, 64, 71, 60, 67, 64};
    // Each pair has a direction outside 0 to 3 or a start position other than bottom and top, or
    // both; all are expected to fall back to the In figure from the top.
    const std::vector<std::pair<std::int32_t, std::int32_t>> unplayable{
        {4, top}, {-1, top}, {INT32_MAX, top}, {SpiralAlgorithm::In, 2}, {SpiralAlgorithm::In, -1}, {9, 7}};

    for (const auto& [direction, startPosition] : unplayable)
    {
        SCOPED_TRACE(::testing::Message() << "direction " << direction << ", start " << startPosition);
        choose(direction, startPosition);
        EXPECT_EQ(playSteps(restart(), chord, 0, 8), inFromTop);
    }
}

/** The outward walk built directly from the middle, independently of the inward walk. */
std::vector<int> outwardPositions(int n, bool fromTop)
{
    // For n = 4 from the top: h = 1, low 1, high 2, and the walk begins low, giving 1 2 0 3, the
    // reverse of the inward 3 0 2 1; for n = 3 it gives 1 0 2.
    const int h = (n - 1) / 2;
    const bool odd = n % 2 == 1;
    int low = fromTop && odd ? h - 1 : h;
    int high = fromTop && odd ? h : h + 1;
    // With an odd n the walk begins on the side named by fromTop, with an even n on the other
    // side, where the last inward pick falls.
    bool onTop = odd ? fromTop : !fromTop;
    std::vector<int> positions;
    for (int i = 0; i < n; ++i)
    {
        positions.push_back(onTop ? high++ : low--);
        onTop = !onTop;
    }
    return positions;
}

TEST_F(SpiralTest, EveryChordSizeUpToTheLargestGivesConsistentFigures)
{
    // Starts at 2 because smaller chords ignore direction and start, as tested above.
    for (int n = 2; n <= HeldNoteSet::capacity; ++n)
    {
        const auto chord = evenlySpacedChord(n); // note number = position, so results read as positions

        for (const std::int32_t startPosition : {bottom, top})
        {
            SCOPED_TRACE(::testing::Message() << n << " notes, start position " << startPosition);
            const auto periodOf = [&](std::int32_t direction, int length)
            {
                choose(direction, startPosition);
                return playSteps(restart(), chord, 0, length);
            };
            const auto in = periodOf(SpiralAlgorithm::In, n);
            const auto out = periodOf(SpiralAlgorithm::Out, n);
            const auto inOut = periodOf(SpiralAlgorithm::InOut, 2 * n);
            const auto outIn = periodOf(SpiralAlgorithm::OutIn, 2 * n);

            auto sorted = in;
            std::sort(sorted.begin(), sorted.end());
            // In must visit each position exactly once, so sorted it reads 0 to n − 1.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
            ASSERT_EQ(in.front(), startPosition == top ? n - 1 : 0);

            ASSERT_EQ(out, outwardPositions(n, startPosition == top));
            // Out must also equal In read backwards.
            ASSERT_TRUE(std::equal(in.begin(), in.end(), out.rbegin()));

            Notes expectedInOut(in);
            // Out's first entry repeats In's last note and is dropped, so one period is 2n − 1
            // entries.
            expectedInOut.insert(expectedInOut.end(), out.begin() + 1, out.end());
            expectedInOut.push_back(in.front()); // the figure repeats after 2n - 1 steps
            ASSERT_EQ(inOut, expectedInOut);

            Notes expectedOutIn(out);
            expectedOutIn.insert(expectedOutIn.end(), in.begin() + 1, in.end());
            expectedOutIn.push_back(out.front());
            ASSERT_EQ(outIn, expectedOutIn);
        }
    }
}
} // namespace
} // namespace noteweft
