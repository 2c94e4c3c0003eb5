// The step lanes through noteweft-render: --ratchets, --offsets, --gates and chord steps in
// --pattern, and what a value outside a lane's range does.

#include "RenderRun.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace noteweft
{

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int sixteenth = ticksPerQuarter / 4;
constexpr int bar = 4 * ticksPerQuarter;

/** A file of one chord held from the start for `endTick` ticks at 120 BPM in 4/4. */
juce::MemoryBlock chordFile(const std::vector<int>& chord, int endTick)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    track.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);
    for (const int note : chord)
    {
        track.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        track.addEvent(juce::MidiMessage::noteOff(1, note), endTick);
    }
    track.sort();
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    file.addTrack(track);
    juce::MemoryOutputStream stream;
    file.writeTo(stream);
    return stream.getMemoryBlock();
}
} // namespace

TEST_F(RenderTest, LaneOptionsShapeTheFirstBar)
{
    const auto input = write("chord.mid", chordFile({60, 64, 67}, 2 * bar));
    const auto notes =
        notesIn(render(input, "lanes.mid",
                       {"--algorithm", "linear", "--set", "speed=1/16", "--pattern", "xxc-", "--ratchets",
                        "1,2", "--offsets", "0,0,0,0,12", "--gates", "50,,100"}));
    // Per onset in the first five steps: the pitches and the first note's length in ticks.
    std::map<double, std::pair<std::vector<int>, double>> onsets;
    for (const auto& note : notes)
        if (note.tick < 5 * sixteenth)
        {
            auto& onset = onsets[note.tick];
            if (onset.first.empty())
                onset.second = note.length;
            onset.first.push_back(note.note);
        }
    const std::map<double, std::pair<std::vector<int>, double>> expected{
        {0.0, {{60}, sixteenth / 2}},               // gate 50 %
        {sixteenth, {{64}, sixteenth / 2}},         // two repeats of the Gate control's 100 %
        {1.5 * sixteenth, {{64}, sixteenth / 2}},   //
        {2 * sixteenth, {{60, 64, 67}, sixteenth}}, // a chord step, gate 100 %
        {4 * sixteenth, {{76}, sixteenth}}};        // the order's 64 an octave up, the Gate control's
    EXPECT_EQ(onsets, expected);
}

TEST_F(RenderTest, ALaneValueOutsideItsRangeIsAOneLineError)
{
    const auto input = write("chord.mid", chordFile({60}, bar));
    for (const auto& [option, value, reason] :
         {std::tuple<const char*, const char*, const char*>{"--ratchets", "1,5",
                                                            "a ratchet is a whole number from 1 to 4"},
          {"--offsets", "25", "a pitch offset is a whole number from -24 to 24"},
          {"--gates", "5", "a gate is a whole percentage from 10 to 200"},
          {"--pattern", "xq", "c (chord)"}})
    {
        const auto run =
            runRender({input.getFullPathName(), "-o", path("x.mid").getFullPathName(), option, value}, true);
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_TRUE(run.output.contains(reason)) << run.output;
        EXPECT_FALSE(path("x.mid").exists());
    }
}
} // namespace noteweft
