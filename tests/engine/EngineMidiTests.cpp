#include "EngineRig.h"

#include <gtest/gtest.h>

namespace noteweft
{

namespace
{
std::vector<MidiEvent> withoutEngineNotes(const std::vector<MidiEvent>& events)
{
    std::vector<MidiEvent> rest;
    for (const auto& event : events)
        if (!((event.isNoteOn() || event.isNoteOff()) && (event.bytes[0] & 0x0f) == 0))
            rest.push_back(event);
    return rest;
}
} // namespace

TEST(EngineMidi, OtherMessagesPassThroughAtTheirPositions)
{
    EngineRig rig;
    rig.press(0, {60, 64});
    const std::vector<MidiEvent> others{
        {5, {0xD0, 0x40}},                  // channel pressure
        {100, {0xB3, 7, 100}},              // controller
        {200, {0xE4, 0, 64}},               // pitch bend
        {300, {0xF0, 0x7D, 1, 2, 3, 0xF7}}, // system exclusive
        {300, {0xC2, 5}},                   // program change at the same sample keeps its order
        {400, {0x85, 70, 0}},               // note-off for a note nobody holds
        {450, {0x91, 0xC8, 0x40}},          // note-on with a data byte above 127: no MIDI
        {460, {0x92, 62, 0xFF}},            // the same in the velocity
        {1023, {0xB0, 64, 127}},            // last sample of the block
    };
    for (const auto& event : others)
        rig.send(event.sample, event.bytes);
    rig.runUntil(1024, 1024);

    EXPECT_EQ(withoutEngineNotes(rig.output), others);
    EXPECT_EQ(rig.engine.getHeldNotes().size(), 2);
}

TEST(EngineMidi, OfMoreMessagesThanABlockCarriesTheFirstPassInTheirOrder)
{
    // Controllers and system exclusives, several at a sample: the block carries 2,048 events.
    EngineRig rig;
    std::vector<MidiEvent> sent;
    for (int i = 0; i < 10000; ++i)
    {
        const auto value = std::uint8_t(i % 128);
        sent.push_back(i % 3 == 0 ? MidiEvent{i / 3, {0xF0, 0x7D, value, 0xF7}}
                                  : MidiEvent{i / 3, {0xB0, std::uint8_t(i % 120), value}});
        rig.send(sent.back().sample, sent.back().bytes);
    }
    rig.runUntil(8192, 8192);

    sent.resize(std::size_t(ArpeggiatorEngine::maximumEventsPerBlock));
    EXPECT_EQ(rig.output, sent);
}

TEST(EngineMidi, TheChordIsTakenOutAndPlayedOnChannelOne)
{
    EngineRig rig;
    rig.press(0, {67, 60, 64}, 5);
    rig.press(10, {60}, 2);      // held twice now, across channels
    rig.send(20, {0x94, 64, 0}); // velocity 0: releases 64
    rig.release(30, {60}, 3);    // answers one of the two note-ons: 60 is still held
    rig.release(40, {60}, 5);    // answers the other: released
    rig.release(50, {60}, 5);    // now not held: passes through
    rig.runUntil(48000, 512);

    std::vector<int> heldAfter(rig.engine.getHeldNotes().begin(), rig.engine.getHeldNotes().end());
    EXPECT_EQ(heldAfter, std::vector<int>{67});
    EXPECT_EQ(withoutEngineNotes(rig.output), (std::vector<MidiEvent>{{50, {0x84, 60, 0}}}));

    // The note at sample 0 is played before the later keys change the chord.
    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].note, 60);
    for (std::size_t i = 1; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].note, 67);
    for (const auto& event : rig.output)
        if (event.sample != 50)
        {
            EXPECT_EQ(event.bytes[0] & 0x0f, 0) << "engine messages are on channel 1";
        }
}

TEST(EngineMidi, ARepeatedNoteOnCountsAsAChangeOfTheChord)
{
    // With restart on, a chord change starts the pattern from its lowest note again.
    EngineRig rig;
    rig.settings.linear.restart = true;
    rig.press(0, {60, 64, 67});
    rig.press(12288, {64}); // during step 1, after its note; already held
    rig.runUntil(6 * 12000, 512);

    std::vector<int> played;
    for (const auto& note : rig.notes())
        played.push_back(note.note);
    EXPECT_EQ(played, (std::vector<int>{60, 64, 60, 64, 67, 60}));
}
} // namespace noteweft
