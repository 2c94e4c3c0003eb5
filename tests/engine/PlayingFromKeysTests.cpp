// Velocity from the keys and the output channel, in the engine itself.

#include "EngineRig.h"
#include "engine/OctaveExpandedChord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace noteweft
{

namespace
{
// A quarter note at 120 BPM is 48000 * 60 / 120 = 24000 samples, and an eighth is half of that.
constexpr std::int64_t stepSamples = 12000; // the default 1/8 at 120 BPM and 48 kHz

void pressWithVelocity(EngineRig& rig, std::int64_t sample, int note, int velocity)
{
    // A raw note-on with status 0x90 (channel 1), so the key's own velocity reaches the engine.
    rig.send(sample, {0x90, std::uint8_t(note), std::uint8_t(velocity)});
}

std::vector<std::pair<int, int>> pitchesAndVelocities(const EngineRig& rig)
{
    // The pairs follow the order of rig.notes(), so the rows below compare them note by note.
    std::vector<std::pair<int, int>> result;
    for (const auto& note : rig.notes())
        result.emplace_back(note.note, note.velocity);
    return result;
}
} // namespace

TEST(PlayedOrder, TheChordKeepsTheOrderItsKeysWentDownInEachOctave)
{
    struct Row
    {
        const char* name;
        std::vector<int> presses; // negative: the key of that pitch comes up
        int octaves;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"as pressed", {64, 60, 67}, 1, {64, 60, 67}},
        {"a second press keeps the first place", {64, 60, 64, 67}, 1, {64, 60, 67}},
        {"released and pressed again goes to the end", {64, 60, 67, -64, 64}, 1, {60, 67, 64}},
        {"the order again in each octave", {64, 60}, 3, {64, 60, 76, 72, 88, 84}},
        {"a copy on a held key is left out; the key plays in its place", {72, 60}, 2, {72, 60, 84}},
        {"copies above 127 are left out", {120, 100}, 3, {120, 100, 112, 124}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        HeldNoteSet held;
        for (const int press : row.presses)
        {
            if (press < 0)
                held.remove(-press);
            else
                held.add(press);
        }
        OctaveExpandedChord chord;
        bool changed = false;
        // Each octave repeats the held order. A copy that lands on a held key, such as 60 + 12 =
        // 72, is left out.
        const auto view = chord.expandInPlayedOrder(held, row.octaves, changed);
        EXPECT_EQ(std::vector<int>(view.begin(), view.end()), row.expected);
        // Seen as a ChordView, the held set stays ascending whatever the press order, so the
        // played order comes only from expandInPlayedOrder.
        const ChordView ascending = held;
        EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    }
}

TEST(VelocityFromKeys, EachNoteTakesItsKeysLatestPress)
{
    struct Row
    {
        const char* name;
        int octaves;
        int patternLevel;
        std::vector<std::pair<int, int>> expected; // the first four notes
    };
    const Row rows[] = {
        {"the held keys", 1, 100, {{60, 30}, {64, 90}, {60, 30}, {64, 90}}},
        {"octave copies take their key's", 2, 100, {{60, 30}, {64, 90}, {72, 30}, {76, 90}}},
        {"a pattern level scales it", 1, 50, {{60, 15}, {64, 45}, {60, 15}, {64, 45}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        rig.settings.velocityFromKeys = true;
        rig.settings.octaves = row.octaves;
        // Every level is filled, so whichever step plays gets the same scaling.
        rig.settings.pattern.levels.fill(std::uint8_t(row.patternLevel));
        pressWithVelocity(rig, 0, 60, 30);
        pressWithVelocity(rig, 0, 64, 90);
        rig.runUntil(4 * stepSamples, 512);
        auto played = pitchesAndVelocities(rig);
        played.resize(4);
        EXPECT_EQ(played, row.expected);
    }
}

TEST(VelocityFromKeys, ASecondPressOfAHeldKeyAndARangeAroundIt)
{
    EngineRig rig;
    rig.settings.velocityFromKeys = true;
    pressWithVelocity(rig, 0, 60, 30);
    // This press lands at sample 24100, after step 3 began at 24000. Step 3 keeps 30, and only the
    // step at 36000 takes 110.
    pressWithVelocity(rig, 2 * stepSamples + 100, 60, 110); // still held: the later press counts from step 3
    rig.runUntil(4 * stepSamples, 512);
    EXPECT_EQ(pitchesAndVelocities(rig),
              (std::vector<std::pair<int, int>>{{60, 30}, {60, 30}, {60, 30}, {60, 110}}));

    EngineRig spread;
    spread.settings.velocityFromKeys = true;
    spread.settings.velocityRange = 10;
    pressWithVelocity(spread, 0, 60, 30);
    pressWithVelocity(spread, 0, 64, 120);
    spread.runUntil(64 * stepSamples, 4096);
    std::map<int, std::pair<int, int>> seen; // pitch -> lowest and highest velocity
    for (const auto& [pitch, velocity] : pitchesAndVelocities(spread))
    {
        // A pitch seen for the first time starts with its velocity as both its lowest and its
        // highest.
        auto& range = seen.try_emplace(pitch, velocity, velocity).first->second;
        range = {std::min(range.first, velocity), std::max(range.second, velocity)};
    }
    // A range of 10 around 30 stays within 20 to 39, and around 120 within 110 to 127, clamped at
    // the MIDI top. The upper bound sits one below key + range.
    EXPECT_GE(seen[60].first, 20);
    EXPECT_LE(seen[60].second, 39);
    EXPECT_GE(seen[64].first, 110);
    EXPECT_LE(seen[64].second, 127);
    EXPECT_GT(seen[60].second - seen[60].first, 5) << "the range spreads around the key's velocity";
}

TEST(OutputChannel, NotesGoOutOnTheChannelAndEveryNoteOffOnItsNoteOnsChannel)
{
    EngineRig rig;
    rig.settings.channel = 5;
    // At 190 % a note lasts 22800 samples, so it overlaps the next one and then some.
    rig.settings.gate = 190.0f; // each note still sounds when the next begins
    rig.press(0, {60, 64, 67});
    rig.release(6 * stepSamples - 100, {60, 64, 67});
    // Running to 36100 takes in the note-ons at 0, 12000, 24000 and 36000 on channel 5. The notes
    // at 48000 and 60000 then go out on 12, and the release at 71900 stops any more.
    rig.runUntil(3 * stepSamples + 100, 512);
    rig.settings.channel = 12; // while a note on channel 5 sounds
    rig.runUntil(9 * stepSamples, 512);

    std::map<std::pair<int, int>, int> sounding; // (channel, pitch) -> note-ons without note-off
    std::vector<int> noteOnChannels;
    for (const auto& event : rig.output)
    {
        // The low nibble of the status byte holds the channel as 0 to 15, and adding 1 gives 1 to
        // 16.
        const int channel = (event.bytes[0] & 0x0f) + 1;
        if (event.isNoteOn())
        {
            noteOnChannels.push_back(channel);
            ++sounding[std::make_pair(channel, event.noteNumber())];
        }
        else if (event.isNoteOff())
        {
            auto& count = sounding[std::make_pair(channel, event.noteNumber())];
            // The count is checked before it drops, so a note-off with no open note-on for that
            // channel and pitch fails.
            EXPECT_GT(count--, 0) << "a note-off on channel " << channel << " for note "
                                  << event.noteNumber();
        }
    }
    // Running to 9 steps lets the last note end (60000 + 22800 < 108000), so every count must be
    // back at 0.
    for (const auto& [where, count] : sounding)
        EXPECT_EQ(count, 0) << "hanging: channel " << where.first << ", note " << where.second;
    EXPECT_EQ(noteOnChannels, (std::vector<int>{5, 5, 5, 5, 12, 12}));
}
} // namespace noteweft
