// Octaves, latch and swing in the engine itself: the octave-expanded chord, the latch under
// the Cubase rule for backward jumps, and the order of swung, humanised notes.

#include "EngineRig.h"
#include "engine/OctaveExpandedChord.h"

#include <gtest/gtest.h>

#include <vector>

namespace noteweft
{

namespace
{
std::vector<int> asVector(const HeldNoteSet& set)
{
    return {set.begin(), set.end()};
}

HeldNoteSet heldSet(std::initializer_list<int> notes)
{
    HeldNoteSet set;
    for (int note : notes)
        set.add(note);
    return set;
}

std::vector<int> pitchesFrom(const std::vector<PlayedNote>& notes, std::int64_t from = 0)
{
    std::vector<int> result;
    for (const auto& note : notes)
        if (note.on >= from)
            result.push_back(note.note);
    return result;
}
} // namespace

TEST(OctaveExpandedChord, CopiesUpToTheOctaveCountEachPitchOnceWithinMidi)
{
    struct Row
    {
        std::initializer_list<int> held;
        int octaves;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {{60, 64}, 1, {60, 64}},
        {{60, 64}, 2, {60, 64, 72, 76}},
        {{60, 64}, 4, {60, 64, 72, 76, 84, 88, 96, 100}},
        {{60, 72}, 3, {60, 72, 84, 96}},       // a copy that is also held sounds once
        {{100, 120}, 4, {100, 112, 120, 124}}, // copies above 127 are left out
        {{127}, 4, {127}},
        {{}, 3, {}},
        {{0, 5}, 0, {0, 5}}, // out-of-range counts are clamped
        {{0}, 9, {0, 12, 24, 36}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.octaves);
        OctaveExpandedChord chord;
        bool changed = false;
        const auto held = heldSet(row.held);
        EXPECT_EQ(asVector(chord.expand(held, row.octaves, changed)), row.expected);
    }

    // A change of the count counts as a change of the chord, once.
    OctaveExpandedChord chord;
    const auto held = heldSet({60});
    bool changed = false;
    chord.expand(held, 1, changed);
    EXPECT_FALSE(changed);
    chord.expand(held, 2, changed);
    EXPECT_TRUE(changed);
    changed = false;
    chord.expand(held, 2, changed);
    EXPECT_FALSE(changed);
}

TEST(EnginePatternControls, ALatchedChordSurvivesALoopWrapInEitherHostKind)
{
    // The loop wraps back to 0 after 192 blocks. Keys merely held are forgotten there
    // except in a host whose backward jumps keep the chord (Cubase); a latched chord plays on
    // in both.
    for (const bool jumpKeepsChord : {false, true})
        for (const bool latch : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "jumpKeepsChord " << jumpKeepsChord << ", latch " << latch);
            EngineRig rig(EngineHostBehaviour{jumpKeepsChord});
            rig.settings.latch = latch;
            rig.transportAt = [](std::int64_t sample)
            { return TransportState::playingAt(sample % 98304, 48000.0); };
            rig.press(0, {60, 64});
            if (latch)
                rig.release(1000, {60, 64});
            rig.runUntil(2 * 98304, 512);

            // Steps of 12000 samples: nine before the wrap, nine after it when the chord stays.
            std::vector<std::int64_t> ons;
            for (const auto& note : rig.notes())
                ons.push_back(note.on);
            const bool playsOn = latch || jumpKeepsChord;
            EXPECT_EQ(ons.size(), playsOn ? 18u : 9u);
            EXPECT_EQ(rig.engine.getHeldNotes().size(), playsOn ? 2 : 0);
        }
}

TEST(EnginePatternControls, SwungHumanisedNotesKeepStepOrderAndTheirGates)
{
    // The widest humanising with the widest swing: an odd step's late start is held back to
    // the earliest start the next step can have, never past it.
    EngineRig rig;
    rig.settings.swing = 75.0f;
    rig.settings.timingDelay = 30.0f;
    rig.settings.timingAdvance = -30.0f;
    rig.settings.gate = 50.0f;
    rig.press(0, {60, 64, 67});
    rig.runUntil(48000 * 20, 333);

    const auto notes = rig.notes();
    ASSERT_GT(notes.size(), 70u);
    int clamped = 0;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // Linear up over three notes: the step is known from the pitch order.
        const std::int64_t step = std::int64_t(i);
        EXPECT_EQ(note.note, std::vector<int>({60, 64, 67})[i % 3]) << "note " << i;
        const std::int64_t straight = step * 12000;
        const std::int64_t earliest = straight - 3600 + (step % 2 == 1 ? 6000 : 0);
        const std::int64_t latest = step % 2 == 1 ? straight + 12000 - 3600 : straight + 3600;
        EXPECT_GE(note.on, i == 0 ? 0 : earliest) << "note " << i;
        EXPECT_LE(note.on, latest) << "note " << i;
        if (i > 0)
        {
            EXPECT_GE(note.on, notes[i - 1].on) << "note " << i;
        }
        clamped += note.on == latest && step % 2 == 1;
        if (note.off >= 0)
        {
            EXPECT_NEAR(double(note.length()), 6000.0, 1.0) << "the gate counts from the note's own start";
        }
    }
    EXPECT_GT(clamped, 0) << "some swung starts reach the next step's earliest start";
}

TEST(EnginePatternControls, LatchOffKeepsOnlyTheKeysStillDown)
{
    EngineRig rig;
    rig.settings.latch = true;
    rig.press(0, {60, 64});
    rig.release(2000, {64}); // 60 stays down, 64 is latched
    rig.runUntil(48000, 500);
    EXPECT_EQ(asVector(rig.engine.getHeldNotes()), (std::vector<int>{60, 64}));

    rig.settings.latch = false;
    rig.runUntil(96000, 500);
    EXPECT_EQ(asVector(rig.engine.getHeldNotes()), (std::vector<int>{60}));
    EXPECT_EQ(pitchesFrom(rig.notes(), 48000), (std::vector<int>{60, 60, 60, 60}));
}
} // namespace noteweft
