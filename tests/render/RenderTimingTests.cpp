// noteweft-render follows the file's time: its tempo map, its metres, its end, at any sample
// rate and block size.
#include "MidiRender.h"
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace noteweft
{

TEST_F(RenderTest, TempoMapDrivesTheTransportAndIsKeptInTheOutput)
{
    // 120 BPM for a bar, then 60 BPM. Steps of 250 ms are an eighth at 120 BPM and a
    // sixteenth at 60 BPM; steps of a note value keep their length in ticks.
    const std::vector<Tempo> tempos{{0, 120.0}, {bar, 60.0}};
    const auto input = write("tempo.mid", chordFile({{0, cMajor}}, 2 * bar, tempos));

    juce::MidiFile written;
    const auto msec =
        notesIn(render(input, "msec.mid",
                       {"--algorithm", "linear", "--set", "speed_type=msec", "--set", "speed_msec=250"}),
                &written);
    std::vector<double> expected;
    for (int tick = 0; tick <= bar; tick += eighth)
        expected.push_back(tick);
    for (int tick = bar + eighth / 2; tick < 2 * bar; tick += eighth / 2)
        expected.push_back(tick);
    std::vector<double> ticks;
    for (const auto& n : msec)
        ticks.push_back(n.tick);
    EXPECT_EQ(ticks, expected);

    juce::MidiMessageSequence tempoEvents;
    written.findAllTempoEvents(tempoEvents);
    ASSERT_EQ(tempoEvents.getNumEvents(), 2);
    EXPECT_EQ(tempoEvents.getEventTime(1), bar);
    EXPECT_NEAR(60.0 / tempoEvents.getEventPointer(1)->message.getTempoSecondsPerQuarterNote(), 60.0, 1e-6);
    EXPECT_EQ(written.getTimeFormat(), ticksPerQuarter);

    const auto eighths = notesIn(render(input, "eighths.mid", {"--algorithm", "linear"}));
    ASSERT_EQ(eighths.size(), 16u);
    for (std::size_t s = 0; s < eighths.size(); ++s)
        EXPECT_EQ(eighths[s].tick, static_cast<double>(s * eighth));

    // --bpm replaces the tempo map: 250 ms steps are eighths throughout at 120 BPM.
    const auto constant = notesIn(
        render(input, "constant.mid", {"--algorithm", "linear", "--bpm", "120", "--set", "speed_type=msec"}));
    ASSERT_EQ(constant.size(), 16u);
    EXPECT_EQ(constant.back().tick, 15.0 * eighth);

    // The slowest tempo a file can state still fits its tempo event.
    juce::MidiFile slow;
    notesIn(render(input, "slow.mid", {"--bpm", "3.5763", "--tail", "0"}), &slow);
    juce::MidiMessageSequence slowTempo;
    slow.findAllTempoEvents(slowTempo);
    ASSERT_EQ(slowTempo.getNumEvents(), 1);
    EXPECT_NEAR(60.0 / slowTempo.getEventPointer(0)->message.getTempoSecondsPerQuarterNote(), 3.5763, 1e-4);
}

TEST_F(RenderTest, NotesStartingOnATempoChangeLastOneStepOfTheNewTempo)
{
    // 120, 90, 150 and 60 BPM, a bar each: at gate 100 every eighth lasts 240 ticks, also those
    // starting on a change, whether the change falls on a block boundary or inside a block.
    const std::vector<Tempo> tempos{{0, 120.0}, {bar, 90.0}, {2 * bar, 150.0}, {3 * bar, 60.0}};
    const auto input = write("tempi.mid", chordFile({{0, cMajor}}, 4 * bar, tempos));
    for (const auto* blockSize : {"512", "4096", "37"})
    {
        SCOPED_TRACE(blockSize);
        const auto notes =
            notesIn(render(input, "tempi-out.mid", {"--algorithm", "linear", "--block-size", blockSize}));
        ASSERT_EQ(notes.size(), 32u);
        for (std::size_t s = 0; s < notes.size(); ++s)
        {
            EXPECT_EQ(notes[s].tick, static_cast<double>(s * eighth)) << "step " << s;
            EXPECT_EQ(notes[s].length, static_cast<double>(eighth)) << "step " << s;
        }
    }
}

TEST_F(RenderTest, WithoutATailTheStopEndsTheNotesOnItsOwnTick)
{
    struct StopCase
    {
        const char* name;
        int endTick; // the chord's release and the file's end: the stop
        const char* gate;
    };
    const std::vector<StopCase> cases{
        {"a step sounding past the stop", 3 * bar / 4 + eighth / 2, "100"},
        {"a note held past the stop by a long gate", bar, "150"},
        {"a note-off due exactly at the stop", bar, "100"},
    };
    for (const auto& c : cases)
        for (const auto* blockSize : {"512", "4096"})
        {
            SCOPED_TRACE(juce::String(c.name) + ", blocks of " + blockSize);
            const auto input = write("stop.mid", chordFile({{0, cMajor}}, c.endTick));
            const auto notes =
                notesIn(render(input, "stop-out.mid",
                               {"--algorithm", "linear", "--set", "speed=1/4", "--set",
                                juce::String("gate=") + c.gate, "--tail", "0", "--block-size", blockSize}));
            ASSERT_FALSE(notes.empty());
            double lastEnd = 0.0;
            for (const auto& note : notes)
                lastEnd = std::max(lastEnd, note.tick + note.length);
            EXPECT_EQ(lastEnd, static_cast<double>(c.endTick));
        }
}

TEST_F(RenderTest, BarStepsFallOnTheBarLinesOfEveryMetre)
{
    // Two bars each of 4/4, 3/4, 5/4 and 7/8 under one held chord: with "bar" steps every
    // bar line of the file's metre map is a step boundary.
    struct Metre
    {
        int numerator;
        int denominator;
    };
    const std::vector<Metre> metres{{4, 4}, {3, 4}, {5, 4}, {7, 8}};
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    std::vector<int> barLines;
    int tick = 0;
    for (const auto& metre : metres)
    {
        conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(metre.numerator, metre.denominator),
                           tick);
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            barLines.push_back(tick);
            tick += 4 * ticksPerQuarter * metre.numerator / metre.denominator;
        }
    }
    barLines.push_back(tick);
    juce::MidiMessageSequence chord;
    for (const int note : cMajor)
    {
        chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        chord.addEvent(juce::MidiMessage::noteOff(1, note), tick);
    }
    chord.sort();
    const auto input = write("metres.mid", standardMidiFile({conductor, chord}, ticksPerQuarter));

    // Through the VST3 and the LV2 bundle as well: JUCE's LV2 hosting passes the position and
    // the bar line in beats of the metre (eighths in 7/8), and the wrapper reads them back.
    const std::vector<juce::StringArray> ways{
        {}, {"--plugin", NOTEWEFT_TEST_VST3_BUNDLE}, {"--plugin", NOTEWEFT_TEST_LV2_BUNDLE}};
    for (const auto& way : ways)
        for (const int stepsPerBar : {1, 2, 3})
        {
            SCOPED_TRACE(juce::String(stepsPerBar) + " steps a bar " + way.joinIntoString(" "));
            std::vector<double> expected;
            for (std::size_t b = 0; b + 1 < barLines.size(); ++b)
                for (int step = 0; step < stepsPerBar; ++step)
                    expected.push_back(barLines[b] + (barLines[b + 1] - barLines[b]) * step / stepsPerBar);
            // The settings go in as a saved state, the same for every way of running the plug-in.
            const auto state = path("bar-steps.state");
            ASSERT_EQ(runRender({"--save-state", state.getFullPathName(), "--algorithm", "linear", "--set",
                                 "speed_type=bar", "--set", "speed_bar=" + juce::String(stepsPerBar)})
                          .exitCode,
                      0);
            auto options = way;
            options.addArray({"--state", state.getFullPathName(), "--block-size", "300"});
            std::vector<double> onsets;
            for (const auto& note : notesIn(render(input, "metres-out.mid", options)))
                onsets.push_back(note.tick);
            EXPECT_EQ(onsets, expected);
        }
}

TEST_F(RenderTest, AChordStruckOnAStepPlaysOnThatStepAtAnySampleRate)
{
    // F major replaces C major on the eighth sixteenth step (tick 1800): at 44.1 kHz that
    // step falls between two samples, and the keys must still count for it.
    const auto input = write("change.mid", chordFile({{0, cMajor}, {1800, {65, 69, 72}}}, 2 * bar));
    for (const auto* rate : {"44100", "48000", "22050", "96000"})
    {
        SCOPED_TRACE(rate);
        const auto notes = notesIn(render(
            input, "out.mid", {"--algorithm", "linear", "--set", "speed=1/16", "--sample-rate", rate}));
        ASSERT_EQ(notes.size(), 32u);
        EXPECT_EQ(notes[14].tick, 1680.0);
        EXPECT_EQ(notes[14].note, 67);
        EXPECT_EQ(notes[15].tick, 1800.0);
        EXPECT_EQ(notes[15].note, 65) << "the new chord on its first step";
    }
}
} // namespace noteweft
