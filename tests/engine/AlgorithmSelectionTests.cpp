#include "EngineRig.h"
#include "algorithms/AlgorithmBase.h"

#include <gtest/gtest.h>

namespace noteweft
{

namespace
{
constexpr std::int64_t stepSamples = 12000;

std::vector<int> notesBetween(const EngineRig& rig, std::int64_t from, std::int64_t to)
{
    std::vector<int> notes;
    for (const auto& note : rig.notes())
        if (note.on >= from && note.on < to)
            notes.push_back(note.note);
    return notes;
}
} // namespace

// A stored number that names no order (a later version's, a damaged file's) once left the
// engine without an order when it came first, and every chord was swallowed. It plays the
// default order, Random, whatever played before; the setting keeps the number.
TEST(AlgorithmSelection, NumbersThatNameNoAlgorithmPlayTheDefaultOrder)
{
    const auto play = [](int algorithm)
    {
        EngineRig rig;
        rig.settings.algorithm = algorithm;
        rig.press(0, {60, 64, 67});
        rig.runUntil(8 * stepSamples, 512);
        EXPECT_NE(rig.engine.getCurrentAlgorithm(), nullptr);
        EXPECT_EQ(rig.settings.algorithm, algorithm);
        return notesBetween(rig, 0, 8 * stepSamples);
    };
    const auto random = play(AlgorithmType::Random);
    ASSERT_GE(random.size(), 7u);

    // The older numbers 1 and 2 are converted where a document is read; here they name nothing.
    for (int unknown : {99, -7, 5, 1000, 1, 2})
    {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(play(unknown), random) << "the first order chosen";

        EngineRig afterLinear;
        afterLinear.settings.algorithm = AlgorithmType::Linear;
        afterLinear.runBlock(512);
        afterLinear.settings.algorithm = unknown;
        afterLinear.engine.requestAlgorithmSelection();
        afterLinear.runBlock(512);
        EXPECT_EQ(afterLinear.engine.getCurrentAlgorithm()->getType(), AlgorithmType::Random);
    }
}

TEST(AlgorithmSelection, OnlyASwitchToAnotherAlgorithmStartsAfresh)
{
    // With restart on the Linear pattern counts steps since the chord was pressed; a fresh
    // object counts from its start state instead (one step behind here).
    auto render = [](bool switchAway)
    {
        EngineRig rig;
        rig.settings.linear.restart = true;
        rig.press(0, {60, 64, 67, 71});
        rig.runUntil(2 * stepSamples + 512, 512);
        if (switchAway)
        {
            rig.settings.algorithm = 4;
            rig.engine.requestAlgorithmSelection();
            rig.runBlock(512);
        }
        rig.settings.algorithm = 3;
        rig.engine.requestAlgorithmSelection();
        rig.runUntil(6 * stepSamples, 512);
        return notesBetween(rig, 3 * stepSamples, 6 * stepSamples);
    };
    EXPECT_EQ(render(false), (std::vector<int>{71, 60, 64}));
    EXPECT_EQ(render(true), (std::vector<int>{67, 71, 60}));
}

TEST(AlgorithmSelection, PrepareKeepsTheAlgorithmAndPendingNoteOffsButForgetsHeldNotes)
{
    EngineRig rig;
    rig.settings.gate = 200.0f;
    rig.press(0, {60, 64});
    rig.runUntil(stepSamples + 512, 512);
    const auto* before = rig.engine.getCurrentAlgorithm();
    rig.engine.prepare(48000.0, 512);
    rig.runUntil(6 * stepSamples, 512);

    EXPECT_EQ(rig.engine.getCurrentAlgorithm(), before);
    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].off, 2 * stepSamples);
    EXPECT_EQ(notes[1].off, 3 * stepSamples);
}

TEST(AlgorithmSelection, TheFirstBlockCreatesTheNamedAlgorithmOrTheDefaultOne)
{
    for (int type : {0, 3, 4, 7})
    {
        SCOPED_TRACE(type);
        EngineRig rig;
        rig.settings.algorithm = type;
        rig.press(0, {60, 64, 67});
        rig.runUntil(4 * stepSamples, 512);

        const auto* algorithm = rig.engine.getCurrentAlgorithm();
        ASSERT_NE(algorithm, nullptr);
        EXPECT_EQ(algorithm->getType(), type == 7 ? AlgorithmType::Random : type);
        EXPECT_EQ(rig.notes().size(), 4u);
    }
}
} // namespace noteweft
