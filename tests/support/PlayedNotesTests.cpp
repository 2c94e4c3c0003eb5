#include "PlayedNotes.h"

#include <gtest/gtest.h>

namespace noteweft
{

using testhost::MidiEvent;

TEST(PlayedNotes, PairsEachNoteOffWithTheEarliestOpenNoteOfItsPitch)
{
    const std::vector<MidiEvent> events{
        MidiEvent::noteOn(0, 60, 90),
        MidiEvent::noteOff(5, 64),        // nothing open at 64: ignored
        MidiEvent::noteOn(10, 60, 80, 2), // the same pitch again, on another channel
        MidiEvent::noteOn(12, 64, 70),
        MidiEvent::noteOff(20, 60, 3), // ends the first 60, whatever the channel
        {25, {0x90, 64, 0}},           // a note-on with velocity 0 is a note-off
        {26, {0xB0, 60, 0}},           // a controller is no note
        MidiEvent::noteOff(30, 60),
        MidiEvent::noteOn(40, 67, 100), // never ends
    };
    const auto notes = pairNotes(events);
    ASSERT_EQ(notes.size(), 4u);
    const std::int64_t expected[][4] = {
        {0, 20, 60, 90}, {10, 30, 60, 80}, {12, 25, 64, 70}, {40, -1, 67, 100}};
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].on, expected[i][0]);
        EXPECT_EQ(notes[i].off, expected[i][1]);
        EXPECT_EQ(notes[i].note, expected[i][2]);
        EXPECT_EQ(notes[i].velocity, expected[i][3]);
    }
    EXPECT_EQ(pitches(notes), (std::vector<int>{60, 60, 64, 67}));
    EXPECT_EQ(noteOnSamples(notes), (std::vector<std::int64_t>{0, 10, 12, 40}));
    EXPECT_EQ(unbalancedNotes(events), (std::map<int, int>{{64, -1}, {67, 1}}));
}
} // namespace noteweft
