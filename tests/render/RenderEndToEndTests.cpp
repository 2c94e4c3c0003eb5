// Runs the built noteweft-render on small MIDI files and checks the files it writes: the
// notes each note order plays, the tempo map, reproducibility, saved states and errors.
#include "MidiRender.h"
#include "NestedDocument.h"
#include "RenderOptions.h"
#include "RenderRun.h"
#include "plugin/SettingList.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace noteweft
{

namespace
{
// 240 ticks for an eighth note and 1920 for a 4/4 bar.
constexpr int ticksPerQuarter = 480;
constexpr int eighth = ticksPerQuarter / 2;
constexpr int bar = 4 * ticksPerQuarter;
const std::vector<int> cMajor{60, 64, 67};

// A tempo from its tick onwards, in quarter notes per minute.
struct Tempo
{
    int tick;
    double bpm;
};

/** A format-1 file: the tempo changes in a conductor track, the chords in a second track. */
juce::MemoryBlock chordFile(const std::vector<std::pair<int, std::vector<int>>>& chordsAtTicks, int endTick,
                            const std::vector<Tempo>& tempos = {{0, 120.0}})
{
    // Each tempo becomes microseconds per quarter note: 60,000,000 / 120 = 500,000.
    juce::MidiMessageSequence conductor;
    for (const auto& tempo : tempos)
        conductor.addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(60.0e6 / tempo.bpm)),
                           tempo.tick);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);

    juce::MidiMessageSequence notes;
    // Each chord is held until the next chord starts; the last one is held until endTick. With
    // {{0, C}, {2880, F}} and endTick 3840, C sounds from 0 to 2880 and F from 2880 to 3840.
    for (std::size_t i = 0; i < chordsAtTicks.size(); ++i)
    {
        const int start = chordsAtTicks[i].first;
        const int end = i + 1 < chordsAtTicks.size() ? chordsAtTicks[i + 1].first : endTick;
        for (const int note : chordsAtTicks[i].second)
        {
            notes.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), start);
            notes.addEvent(juce::MidiMessage::noteOff(1, note), end);
        }
    }
    // Events added chord by chord are put into time order before the track is written.
    notes.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    file.addTrack(conductor);
    file.addTrack(notes);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream(bytes, false);
    // The second argument writes a format 1 file, so the conductor and the notes stay in separate
    // tracks.
    file.writeTo(stream, 1);
    // The stream writes into the block; flushing makes the block hold all the written bytes before
    // it is returned.
    stream.flush();
    return bytes;
}

/** A message that is not a note and not a meta event, at its tick, as raw bytes. */
struct PlacedMessage
{
    // The timestamp as read from the file, in ticks.
    double tick;
    std::vector<juce::uint8> bytes;

    // Exact comparison: a message counts as unchanged only at the same tick with the same bytes.
    bool operator==(const PlacedMessage& other) const { return tick == other.tick && bytes == other.bytes; }
    // Orders by tick first, then by the bytes in lexicographic order: a strict total order that
    // lets std::sort and std::set_difference work on these messages.
    bool operator<(const PlacedMessage& other) const
    {
        return tick < other.tick || (tick == other.tick && bytes < other.bytes);
    }
};

// Collects the channel and system-exclusive messages of all tracks, leaving out notes and meta
// events. The list is sorted, so two files compare equal even when their messages are split over
// tracks in different ways.
std::vector<PlacedMessage> otherMessages(const juce::MidiFile& file)
{
    std::vector<PlacedMessage> messages;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack(t))
        {
            const auto& m = holder->message;
            if (m.isNoteOnOrOff() || m.isMetaEvent())
                continue;
            messages.push_back({m.getTimeStamp(), std::vector<juce::uint8>(
                                                      m.getRawData(), m.getRawData() + m.getRawDataSize())});
        }
    std::sort(messages.begin(), messages.end());
    return messages;
}

// A file that does not parse fails the test here; the caller then gets an empty file.
juce::MidiFile readMidiFile(const juce::MemoryBlock& bytes)
{
    juce::MidiFile file;
    juce::MemoryInputStream stream(bytes, false);
    EXPECT_TRUE(file.readFrom(stream));
    return file;
}

// Only the note numbers, so sequences can be compared in playing order.
std::vector<int> pitches(const std::vector<PlayedNote>& notes)
{
    std::vector<int> result;
    for (const auto& n : notes)
        result.push_back(n.note);
    return result;
}

// A C major chord held for two bars, arpeggiated in eighths: sixteen steps.
struct OrderCase
{
    const char* name;
    juce::StringArray options;
    // Step s plays figure[s % figure.size()].
    std::vector<int> figure; // repeats from step 0
    // Ticks per step. The default is an eighth; the millisecond case overrides it.
    int stepTicks = eighth;
};

// Two bars of one held C major chord under each note order and speed. Every step must fall exactly
// on the grid, last exactly one step (gate 100) and keep velocity 100. For zigzag, with a
// four-note figure, step 5 plays figure[1], 64.
TEST_F(RenderTest, EachNoteOrderPlaysItsFigureInEighths)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 2 * bar));
    const std::vector<OrderCase> cases{
        {"linear up", {"--algorithm", "linear"}, {60, 64, 67}},
        {"linear down", {"--direction", "down"}, {67, 64, 60}},
        {"linear zigzag", {"--zigzag"}, {60, 64, 67, 64}},
        {"spiral in from the top", {"--spiral", "in", "--start", "top"}, {67, 60, 64}},
        {"spiral out from the bottom", {"--spiral", "out", "--start", "bottom"}, {64, 67, 60}},
        {"spiral inout", {"--spiral", "inout"}, {67, 60, 64, 60, 67}},
        {"steps of 125 ms are sixteenths at 120 BPM",
         {"--algorithm", "linear", "--set", "speed_type=msec", "--set", "speed_msec=125"},
         {60, 64, 67},
         eighth / 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto notes = notesIn(render(input, "out.mid", c.options));
        const int step = c.stepTicks;
        // 3840 / 240 = 16 eighths; in the 125 ms case a step is 120 ticks, so 32.
        ASSERT_EQ(notes.size(), static_cast<std::size_t>(2 * bar / step));
        for (std::size_t s = 0; s < notes.size(); ++s)
        {
            EXPECT_EQ(notes[s].note, c.figure[s % c.figure.size()]) << "step " << s;
            EXPECT_EQ(notes[s].tick, static_cast<double>(s * step)) << "step " << s;
            EXPECT_EQ(notes[s].length, static_cast<double>(step)) << "gate 100 % lasts one step";
            EXPECT_EQ(notes[s].velocity, 100);
        }
    }
}

// Uses a 6/8 example file and a speed of 1/8, so each step is exactly one eighth (240 ticks).
TEST_F(RenderTest, ASixEightFilePlaysOnItsEighthNoteGrid)
{
    // Four bars of 6/8 at 120 BPM (a quarter-note tempo): two of A minor, two of E major.
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("six-eight.mid");
    const auto notes =
        notesIn(render(input, "six-eight-out.mid", {"--algorithm", "linear", "--set", "speed=1/8"}));
    // Four bars of six eighths each.
    ASSERT_EQ(notes.size(), 24u);
    for (std::size_t s = 0; s < notes.size(); ++s)
    {
        EXPECT_EQ(notes[s].tick, static_cast<double>(s * eighth)) << "step " << s;
        EXPECT_EQ(notes[s].length, static_cast<double>(eighth)) << "step " << s;
    }
    // Twelve eighths make two bars of 6/8, so note 12 is the first step of the third bar.
    EXPECT_EQ(notes[12].note, 56) << "the second chord starts on the third bar";
}

// With Random and key 7 over four bars (32 eighths), every group of three steps from step 0 holds
// each chord note once. With --replace and the same key, no step repeats the one before it. A
// different key gives a different sequence.
TEST_F(RenderTest, RandomOrderDealsEveryNoteOncePerCycleAndReplaceNeverRepeats)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 4 * bar));

    const auto dealt = pitches(notesIn(render(input, "dealt.mid", {"--algorithm", "random", "--key", "7"})));
    ASSERT_EQ(dealt.size(), 32u);
    // The loop checks complete groups only: starts 0, 3, …, 27. Steps 30 and 31 start a group that
    // the bar end cuts short.
    for (std::size_t cycle = 0; cycle + 3 <= dealt.size(); cycle += 3)
    {
        std::vector<int> notes(dealt.begin() + static_cast<long>(cycle),
                               dealt.begin() + static_cast<long>(cycle) + 3);
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, cMajor) << "cycle starting at step " << cycle;
    }

    // Same key as the dealt render, so any difference in the result comes from --replace.
    const auto replaced = pitches(notesIn(render(input, "replaced.mid", {"--replace", "--key", "7"})));
    ASSERT_EQ(replaced.size(), 32u);
    for (std::size_t s = 1; s < replaced.size(); ++s)
        EXPECT_NE(replaced[s], replaced[s - 1]) << "step " << s;
    EXPECT_NE(dealt, replaced);

    // Another key deals another order.
    EXPECT_NE(pitches(notesIn(render(input, "other.mid", {"--algorithm", "random", "--key", "0x8000"}))),
              dealt);
}

// Millisecond steps follow the tempo map, note-value steps do not. Both tempo events are written
// out at their ticks with the same resolution, --bpm replaces the map, and the slowest tempo
// accepted still fits a tempo event.
TEST_F(RenderTest, TempoMapDrivesTheTransportAndIsKeptInTheOutput)
{
    // 120 BPM for a bar, then 60 BPM. Steps of 250 ms are an eighth at 120 BPM and a
    // sixteenth at 60 BPM; steps of a note value keep their length in ticks.
    const std::vector<Tempo> tempos{{0, 120.0}, {bar, 60.0}};
    const auto input = write("tempo.mid", chordFile({{0, cMajor}}, 2 * bar, tempos));

    juce::MidiFile written;
    // At 120 BPM a quarter lasts 500 ms, so 250 ms is 240 ticks; at 60 BPM a quarter lasts 1000
    // ms, so 250 ms is 120 ticks.
    const auto msec =
        notesIn(render(input, "msec.mid",
                       {"--algorithm", "linear", "--set", "speed_type=msec", "--set", "speed_msec=250"}),
                &written);
    std::vector<double> expected;
    // Nine onsets from 0 to 1920 inclusive, 240 apart. The step that starts on the change at 1920
    // still ends at 1920 + 120, because its time is measured at the new tempo. Fifteen onsets then
    // follow, from 2040 to 3720, 120 apart.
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
    // The output keeps the input's two tempo events instead of merging or dropping them.
    ASSERT_EQ(tempoEvents.getNumEvents(), 2);
    EXPECT_EQ(tempoEvents.getEventTime(1), bar);
    // 60 divided by seconds per quarter note gives BPM: 1 s a quarter is 60 BPM.
    EXPECT_NEAR(60.0 / tempoEvents.getEventPointer(1)->message.getTempoSecondsPerQuarterNote(), 60.0, 1e-6);
    // For a file timed in ticks, the time format is the number of ticks per quarter note, so the
    // output keeps the input's resolution.
    EXPECT_EQ(written.getTimeFormat(), ticksPerQuarter);

    // Eighth-note steps are measured in ticks, so the tempo change does not move them: sixteen
    // onsets 240 apart.
    const auto eighths = notesIn(render(input, "eighths.mid", {"--algorithm", "linear"}));
    ASSERT_EQ(eighths.size(), 16u);
    for (std::size_t s = 0; s < eighths.size(); ++s)
        EXPECT_EQ(eighths[s].tick, static_cast<double>(s * eighth));

    // --bpm replaces the tempo map: 250 ms steps are eighths throughout at 120 BPM.
    const auto constant = notesIn(
        render(input, "constant.mid", {"--algorithm", "linear", "--bpm", "120", "--set", "speed_type=msec"}));
    // The last of sixteen steps at 15 × 240 = 3600, so every step is an eighth in both bars.
    ASSERT_EQ(constant.size(), 16u);
    EXPECT_EQ(constant.back().tick, 15.0 * eighth);

    // The slowest tempo a file can state still fits its tempo event.
    juce::MidiFile slow;
    // 60,000,000 / 3.5763 is about 16,777,116 µs per quarter, just under 16,777,215, the largest
    // value a three-byte tempo event can hold. The 3.57 refused elsewhere would need about
    // 16,806,723.
    notesIn(render(input, "slow.mid", {"--bpm", "3.5763", "--tail", "0"}), &slow);
    juce::MidiMessageSequence slowTempo;
    slow.findAllTempoEvents(slowTempo);
    ASSERT_EQ(slowTempo.getNumEvents(), 1);
    EXPECT_NEAR(60.0 / slowTempo.getEventPointer(0)->message.getTempoSecondsPerQuarterNote(), 3.5763, 1e-4);
}

// The tempo changes every bar while the tool runs with three block sizes. 37 is small and odd, so
// changes land inside blocks as well as on their edges. Every note must still start on its eighth
// and last exactly 240 ticks.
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
        // Four bars of eight eighths.
        ASSERT_EQ(notes.size(), 32u);
        for (std::size_t s = 0; s < notes.size(); ++s)
        {
            EXPECT_EQ(notes[s].tick, static_cast<double>(s * eighth)) << "step " << s;
            EXPECT_EQ(notes[s].length, static_cast<double>(eighth)) << "step " << s;
        }
    }
}

// With --tail 0, the chord's release is the end of the file. No note may end after that tick, and
// at least one must end exactly on it.
TEST_F(RenderTest, WithoutATailTheStopEndsTheNotesOnItsOwnTick)
{
    struct StopCase
    {
        const char* name;
        // Case 1: 3 × 480 + 120 = 1560. The quarter step at 1440 would sound until 1920 but is cut
        // at 1560. Case 2: gate 150 makes the step at 1440 last 720 ticks, until 2160, and it is
        // cut at 1920. Case 3: the note-off at 1920 falls exactly on the stop.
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
            // The latest note end across all notes, whatever their order.
            double lastEnd = 0.0;
            for (const auto& note : notes)
                lastEnd = std::max(lastEnd, note.tick + note.length);
            EXPECT_EQ(lastEnd, static_cast<double>(c.endTick));
        }
}

// The input has two bars each of 4/4, 3/4, 5/4 and 7/8, with the time signatures in the conductor
// track. Steps of a whole bar, half a bar and a third of a bar must start exactly on the bar lines
// and their even divisions. This must hold built in, through the VST3 and through the LV2.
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
    // The line that ends the last bar is also where the chord is released.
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
            // The bar-step settings are saved once as a state, so every way of running gets the
            // same values through --state.
            ASSERT_EQ(runRender({"--save-state", state.getFullPathName(), "--algorithm", "linear", "--set",
                                 "speed_type=bar", "--set", "speed_bar=" + juce::String(stepsPerBar)})
                          .exitCode,
                      0);
            auto options = way;
            // The block size is fixed at 300 for every way.
            options.addArray({"--state", state.getFullPathName(), "--block-size", "300"});
            std::vector<double> onsets;
            for (const auto& note : notesIn(render(input, "metres-out.mid", options)))
                onsets.push_back(note.tick);
            EXPECT_EQ(onsets, expected);
        }
}

// C major for 2880 ticks (twelve eighths), then F major over C. Linear up keeps its step count
// through the change. Step 12 is index 12 % 3 = 0 of the new chord, its lowest note 60, then 65,
// 69 and 60 again.
TEST_F(RenderTest, ChordChangesAreFollowed)
{
    // C major for a bar and a half, then F major over C: Linear up keeps counting steps.
    const auto input =
        write("change.mid", chordFile({{0, cMajor}, {6 * ticksPerQuarter, {60, 65, 69}}}, 2 * bar));
    const auto notes = pitches(notesIn(render(input, "out.mid", {"--algorithm", "linear"})));
    const std::vector<int> expected{60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 65, 69, 60};
    EXPECT_EQ(notes, expected);
}

// F major replaces C major at tick 1800, which at 120 BPM is 1.875 s. That is sample 82687.5 at
// 44.1 kHz and 41343.75 at 22.05 kHz, but exactly 90000 at 48 kHz and 180000 at 96 kHz. The new
// chord must play on its step at every rate.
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
        // Step 14 (1680 ticks) still plays C major, at index 14 % 3 = 2: 67.
        EXPECT_EQ(notes[14].tick, 1680.0);
        EXPECT_EQ(notes[14].note, 67);
        // 1800 / 120 = step 15, whose index 0 is the lowest note of the new chord, 65.
        EXPECT_EQ(notes[15].tick, 1800.0);
        EXPECT_EQ(notes[15].note, 65) << "the new chord on its first step";
    }
}

// With random velocity, gate, timing and probability under a fixed key, two runs must give
// byte-identical MIDI and PNG files.
TEST_F(RenderTest, SameInputsGiveTheSameBytes)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const juce::StringArray options{
        "--set", "velocity_range=30", "--set", "gate_range=40", "--set", "timing_delay=20",
        "--set", "probability=80",    "--key", "12345"};

    // Both renders take the same options; only the names of their output files differ.
    auto withPng = [&](const char* name)
    {
        auto arguments = options;
        arguments.addArray({"--png", path(juce::String(name) + ".png").getFullPathName()});
        return render(input, juce::String(name) + ".mid", arguments);
    };
    const auto first = withPng("first");
    const auto second = withPng("second");

    juce::MemoryBlock a, b, pngA, pngB;
    ASSERT_TRUE(first.loadFileAsData(a) && second.loadFileAsData(b));
    ASSERT_TRUE(path("first.png").loadFileAsData(pngA) && path("second.png").loadFileAsData(pngB));
    // More than twenty notes show that the 80 % probability did not silence the render, so the
    // comparison means something.
    EXPECT_GT(notesIn(first).size(), 20u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(pngA == pngB);
    // The PNG decodes as an image, so equal bytes are not just two empty or broken files.
    EXPECT_NE(juce::ImageFileFormat::loadFrom(path("first.png")).getWidth(), 0);
}

// Each row of settings.txt has a name followed by options. Rendering each example with those
// options must give the bytes of "<example>--<name>.mid" in the baseline folder.
TEST_F(RenderTest, ExamplesRenderAsTheBaselineDoes)
{
    // Every example under every named row of settings.txt gives the bytes the baseline holds
    // (tests/render/baseline/make-baseline.sh wrote them with a known-good build): the music
    // stays the same through changes that are not meant to change it.
    const juce::File baseline(NOTEWEFT_RENDER_BASELINE_DIR);
    juce::StringArray rows;
    rows.addLines(baseline.getChildFile("settings.txt").loadFileAsString());
    int compared = 0;
    for (const auto& row : rows)
    {
        // Blank lines and lines starting with '#' are not rows.
        if (row.trim().isEmpty() || row.startsWithChar('#'))
            continue;
        juce::StringArray words;
        // Split on spaces only, with no quoting; removing empty strings allows several spaces
        // between words.
        words.addTokens(row, " ", "");
        words.removeEmptyStrings();
        const auto name = words[0];
        words.remove(0);
        // A word "@name" becomes the full path of that file in the baseline folder.
        for (auto& word : words) // @FILE: a file of the baseline folder
            if (word.startsWithChar('@'))
                word = baseline.getChildFile(word.substring(1)).getFullPathName();
        for (const auto& example :
             juce::File(NOTEWEFT_EXAMPLES_DIR).findChildFiles(juce::File::findFiles, false, "*.mid"))
        {
            const auto fileName = example.getFileNameWithoutExtension() + "--" + name + ".mid";
            SCOPED_TRACE(fileName);
            juce::MemoryBlock expected, actual;
            // A baseline file missing for an example or a row stops the test.
            ASSERT_TRUE(baseline.getChildFile(fileName).loadFileAsData(expected));
            ASSERT_TRUE(render(example, fileName, words).loadFileAsData(actual));
            EXPECT_TRUE(actual == expected);
            ++compared;
        }
    }
    // The total number of comparisons is fixed, so a row or an example that goes missing cannot
    // pass unnoticed.
    EXPECT_EQ(compared, 32);
}

TEST_F(RenderTest, SavedStateReproducesTheRender)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const auto state = path("settings.state");
    // --save-state during a render writes the settings of that same render.
    const auto direct =
        render(input, "direct.mid",
               {"--spiral", "outin", "--start", "bottom", "--key", "-42", "--set", "speed=1/16", "--set",
                "gate=50", "--set", "velocity_range=20", "--save-state", state.getFullPathName()});
    const auto restored = render(input, "restored.mid", {"--state", state.getFullPathName()});
    const auto plain = render(input, "plain.mid", {});

    juce::MemoryBlock a, b, c;
    ASSERT_TRUE(direct.loadFileAsData(a) && restored.loadFileAsData(b) && plain.loadFileAsData(c));
    EXPECT_TRUE(a == b);
    // The plain render differs, so the equality above comes from the state, not from defaults.
    EXPECT_FALSE(a == c) << "the settings must make a difference for this test to mean anything";

    // A state can also be written without rendering, and options given with --state win.
    const auto saved = path("only.state");
    // No input is given: this run reads one state and saves it again without rendering.
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--state", state.getFullPathName()}).exitCode, 0);
    const auto again = render(input, "again.mid", {"--state", saved.getFullPathName()});
    juce::MemoryBlock d;
    ASSERT_TRUE(again.loadFileAsData(d));
    EXPECT_TRUE(a == d);
    // A --key given with --state must replace the saved key, so the bytes must differ.
    const auto overridden =
        render(input, "overridden.mid", {"--state", state.getFullPathName(), "--key", "-41"});
    juce::MemoryBlock e;
    ASSERT_TRUE(overridden.loadFileAsData(e));
    EXPECT_FALSE(a == e);
}

// One set of options must give the same MIDI bytes built in, through the VST3 bundle and through
// the LV2 bundle.
TEST_F(RenderTest, EveryWayOfRunningThePluginGivesTheSameFile)
{
    const juce::File vst3(NOTEWEFT_TEST_VST3_BUNDLE);
    const juce::File lv2(NOTEWEFT_TEST_LV2_BUNDLE);
    // Both bundles must exist as folders, so the loop cannot run against nothing.
    ASSERT_TRUE(vst3.isDirectory() && lv2.isDirectory());
    // C major, then D minor from the middle of the second bar (no note shared between them).
    const auto input =
        write("change.mid", chordFile({{0, cMajor}, {6 * ticksPerQuarter, {62, 65, 69}}}, 3 * bar));
    // A choice set by its name reaches the LV2 as the choice named (its scale point's value).
    const juce::StringArray options{"--spiral", "inout",       "--set", "gate=50",
                                    "--set",    "velocity=90", "--set", "speed=1/16"};

    juce::MemoryBlock builtInBytes;
    ASSERT_TRUE(render(input, "built-in.mid", options).loadFileAsData(builtInBytes));
    // Three bars of sixteenths: 3 × 16 = 48 notes.
    EXPECT_EQ(notesIn(path("built-in.mid")).size(), 48u);
    for (const auto& bundle : {vst3, lv2})
    {
        SCOPED_TRACE(bundle.getFileName());
        auto bundleOptions = options;
        bundleOptions.addArray({"--plugin", bundle.getFullPathName()});
        juce::MemoryBlock bytes;
        ASSERT_TRUE(render(input, "bundle.mid", bundleOptions).loadFileAsData(bytes));
        EXPECT_TRUE(bytes == builtInBytes);
    }
}

// Each bad command line must fail with exit code 1 and a single line that starts with the
// program's name. It must also leave the existing output unchanged, create neither the PNG nor the
// state file, and leave no extra entry in the test folder.
TEST_F(RenderTest, ErrorsGiveOneLineAndWriteNothing)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto notMidi = write("notes.txt", juce::MemoryBlock("C E G", 5));
    juce::MidiFile smpteFile;
    // A file timed in SMPTE frames (25 a second, 40 subdivisions) instead of ticks per quarter
    // note.
    smpteFile.setSmpteTimeFormat(25, 40);
    smpteFile.addTrack(juce::MidiMessageSequence());
    juce::MemoryBlock smpteBytes;
    {
        // The braces end the stream before the block is used, so its size matches what was
        // written.
        juce::MemoryOutputStream stream(smpteBytes, false);
        smpteFile.writeTo(stream);
    }
    const auto smpte = write("smpte.mid", smpteBytes);
    juce::MidiMessageSequence song;
    song.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    song.addEvent(juce::MidiMessage::noteOff(1, 60), bar);
    // The third argument makes this a format 2 file: two independent songs.
    const auto formatTwo = write("songs.mid", standardMidiFile({song, song}, ticksPerQuarter, 2));

    const auto output = path("out.mid");
    const auto png = path("out.png");
    const auto state = path("out.state");
    const juce::String in = input.getFullPathName();
    const juce::String out = output.getFullPathName();

    struct ErrorCase
    {
        juce::StringArray arguments;
        const char* message;
    };
    // The last case names a PNG and a state to save before an out-of-range value, so neither may
    // be written once the later argument fails.
    const std::vector<ErrorCase> cases{
        {{path("missing.mid").getFullPathName(), "-o", out}, "no such file"},
        {{notMidi.getFullPathName(), "-o", out}, "not a Standard MIDI File"},
        {{smpte.getFullPathName(), "-o", out}, "SMPTE"},
        {{formatTwo.getFullPathName(), "-o", out}, "a format 2 MIDI file holds separate songs"},
        {{in, "-o", out, "--bpm", "3.57"}, "--bpm must be a tempo from 3.5763"},
        {{in}, "no output file"},
        {{in, "-o", out, "--swing"}, "unknown option --swing"},
        {{in, "-o", out, "--set", "tempo=3"}, "unknown parameter 'tempo'"},
        {{in, "-o", out, "--set", "gate=201"}, "gate must be from 10 to 200"},
        {{in, "-o", out, "--set", "velocity=0"}, "velocity must be from 1 to 127"},
        {{in, "-o", out, "--set", "speed=1/7"}, "speed has no value '1/7'"},
        {{in, "-o", out, "--set", "gate"}, "--set needs ID=VALUE"},
        {{in, "-o", out, "--algorithm", "chaos"}, "--algorithm must be"},
        {{in, "-o", out, "--key", "12ab"}, "--key must be"},
        {{in, "-o", out, "--tail", "-1"}, "--tail must be"},
        {{in, "-o", out, "--state", notMidi.getFullPathName()}, "is not a saved Noteweft state"},
        {{in, "-o", out, "--plugin", path("none.vst3").getFullPathName()}, "cannot load the plug-in"},
        {{in, "-o", path("no/such/folder/out.mid").getFullPathName()}, "the folder does not exist"},
        {{in, "-o", out, "--png", png.getFullPathName(), "--save-state", state.getFullPathName(), "--set",
          "probability=101"},
         "probability must be from 0 to 100"},
    };

    const juce::MemoryBlock previous("earlier output", 14);
    ASSERT_TRUE(output.replaceWithData(previous.getData(), previous.getSize()));
    // Counted after the output exists, so any temporary file a failed run leaves behind raises the
    // count.
    const int filesBefore = folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        // Rewritten before every case, so each case starts from the same bytes.
        ASSERT_TRUE(output.replaceWithData(previous.getData(), previous.getSize()));
        const auto run = runRender(c.arguments, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.startsWith("noteweft-render: ")) << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
        // After trimming one final newline, any newline left means the message took more than one
        // line.
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;

        juce::MemoryBlock after;
        EXPECT_TRUE(output.loadFileAsData(after) && after == previous) << "the output file was touched";
        EXPECT_FALSE(png.exists());
        EXPECT_FALSE(state.exists());
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), filesBefore)
            << "no temporary left";
    }
}

// The help must name each listed option, and the parameter list must include these IDs and every
// host parameter ID. Each setting with a command-line option must appear in the help and the
// manual page, along with its negated form if it is a flag and its choice names in lower case.
TEST_F(RenderTest, HelpDocumentsEveryOption)
{
    const auto run = runRender({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const auto* option :
         {"--output",     "--plugin", "--algorithm",   "--direction",  "--zigzag", "--restart",
          "--replace",    "--spiral", "--start",       "--key",        "--set",    "--state",
          "--save-state", "--bpm",    "--sample-rate", "--block-size", "--tail",   "--list-parameters",
          "--png",        "--preset", "--list-presets"})
        EXPECT_TRUE(run.output.contains(option)) << option;

    // The parameter list needs no input file and succeeds on its own.
    const auto list = runRender({"--list-parameters"});
    EXPECT_EQ(list.exitCode, 0);
    for (const auto* id :
         {"speed", "gate_range", "velocity_range", "timing_advance", "speed_bar", "speed_msec"})
        EXPECT_TRUE(list.output.contains(id)) << id;

    // What the setting list gives the tool shows in the help, the parameter list and the
    // hand-written manual page.
    const auto manual =
        juce::File(NOTEWEFT_RENDER_MAN_PAGE).loadFileAsString().replace("\\-", "-").replace("\\fR", "");
    for (const auto& setting : storedSettingList())
    {
        // A setting without a command-line option is not looked for.
        if (setting.option == nullptr)
            continue;
        EXPECT_TRUE(run.output.contains(setting.option)) << setting.option;
        EXPECT_TRUE(manual.contains(setting.option)) << setting.option << " is not in the manual page";
        if (setting.kind == StoredKind::flag)
        {
            EXPECT_TRUE(run.output.contains(negatedOption(setting.option))) << setting.option;
        }
        for (const auto& choice : setting.choices)
            EXPECT_TRUE(run.output.contains(juce::String(choice.name).toLowerCase())) << choice.name;
    }
    // The trailing space keeps an ID that is a prefix of another, such as "speed" of "speed_type",
    // from matching only the longer one.
    for (const auto& parameter : hostParameterList())
        EXPECT_TRUE(list.output.contains(juce::String(parameter.id) + " ")) << parameter.id;
    EXPECT_TRUE(run.output.contains("one of the " + juce::String(int(hostParameterList().size())) +
                                    " parameter IDs"));
}

/** Whether `text` names the option as a word of its own ("-o" is not in "--output"). */
bool namesOption(const juce::String& text, const juce::String& option)
{
    // Letters, digits and the hyphen continue an option name, so a match bordered by one of them
    // is part of a longer word.
    auto partOfName = [](juce::juce_wchar c)
    { return juce::CharacterFunctions::isLetterOrDigit(c) || c == '-'; };
    // Each occurrence is tried in turn, since the first may sit inside a longer option such as
    // "--output" for "-o".
    for (int at = text.indexOf(option); at >= 0; at = text.indexOf(at + 1, option))
    {
        const int end = at + option.length();
        if ((at == 0 || !partOfName(text[at - 1])) && (end >= text.length() || !partOfName(text[end])))
            return true;
    }
    return false;
}

// Every declared option name must appear as a word of its own in the help and in the manual page
// with all roff font escapes removed.
TEST_F(RenderTest, HelpAndManualPageNameEveryDeclaredOption)
{
    const auto names = renderOptionNames();
    // A spot check that the declared list holds short forms, negated flags and the help options.
    for (const auto* expected : {"-o", "--output", "--zigzag", "--no-zigzag", "--set", "-h", "--help"})
        EXPECT_TRUE(names.contains(expected)) << expected;

    const auto help = runRender({"--help"}).output;
    auto manual = juce::File(NOTEWEFT_RENDER_MAN_PAGE).loadFileAsString().replace("\\-", "-");
    for (const auto* font : {"\\fB", "\\fI", "\\fR", "\\fP"})
        manual = manual.replace(font, "");
    for (const auto& name : names)
    {
        EXPECT_TRUE(namesOption(help, name)) << name << " is not in the help";
        EXPECT_TRUE(namesOption(manual, name)) << name << " is not in the manual page";
    }
}

// Checks how option values are read and that an option given twice keeps its last value. Of
// several mistakes, only the first in argument order is reported, word for word; no case may write
// the output.
TEST_F(RenderTest, OptionsAreReadInTheOrderGiven)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const juce::String in = input.getFullPathName();
    const juce::String out = path("out.mid").getFullPathName();

    // Values after "=" or as the next argument, in any case, negative ones too; the last of
    // an option given twice counts.
    const auto state = path("read.state").getFullPathName();
    // The later "--direction=down" and "--no-zigzag" replace the earlier values; "LINEAR" is read
    // regardless of case.
    const auto saved = runRender({"--save-state", state, "--key=-5", "--algorithm=LINEAR", "--direction",
                                  "up", "--direction=down", "--zigzag", "--no-zigzag", "--restart"});
    EXPECT_EQ(saved.exitCode, 0);
    EXPECT_TRUE(
        saved.output.startsWith("Saved the state (Linear, direction down, zigzag off, restart on, order "
                                "pitch; key -5 (0xfffffffffffffffb))"))
        << saved.output;
    // "-5" as a separate argument is the key's value, not an option.
    const auto negative = runRender({"--save-state", state, "--key", "-5", "--spiral", "OutIn"});
    EXPECT_TRUE(
        negative.output.startsWith("Saved the state (Spiral, direction outin, start position top; key "
                                   "-5 (0xfffffffffffffffb))"))
        << negative.output;

    // The first mistake in the order of the arguments is the one reported, with the option as
    // it was written.
    const std::vector<std::pair<juce::StringArray, juce::String>> cases{
        {{in, "-o"}, "-o needs a value"},
        {{in, "--output", ""}, "--output needs a value"},
        {{in, "-o", out, "--key="}, "--key needs a value"},
        {{in, "-o", out, "--key=", "5"}, "--key needs a value"},
        {{in, "-o", out, "--zigzag=1"}, "--zigzag takes no value"},
        {{in, "-o", out, "--no-zigzag=false"}, "--no-zigzag takes no value"},
        {{in, "-o", out, "--list-presets=no"}, "--list-presets takes no value"},
        {{in, "-o" + out}, "unknown option -o" + out + " (see --help)"},
        {{in, "-o", out, "--swing", "--tail", "-1"}, "unknown option --swing (see --help)"},
        {{in, "-o", out, "--swing", "--key"}, "unknown option --swing (see --help)"},
        {{in, "-o", out, "--tail", "-1", "--swing"}, "--tail must be from 0 to 600 seconds, not '-1'"},
        {{in, "-o", out, "---x"}, "unknown option ---x (see --help)"},
        {{in, "-o", out, "--", "more.mid"}, "unknown option -- (see --help)"},
        {{in, "-o", out, "more.mid", "--tail", "-1"}, "more than one input file: " + in + " and more.mid"},
        {{"--help", "--swing"}, "unknown option --swing (see --help)"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        const auto run = runRender(arguments, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output.trimEnd(), "noteweft-render: " + message);
    }
    EXPECT_FALSE(path("out.mid").exists());
}
/** C major for two bars under a controller sweep (128 CC1 values, one every 15 ticks, so
    several fall into one block), 64 pitch bends, the sustain pedal down at tick 10 and up at
    tick 1000, a program change and a system-exclusive message. */
juce::MemoryBlock controllerFile()
{
    // 500,000 µs per quarter note is 120 BPM, in 4/4.
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);
    juce::MidiMessageSequence track;
    for (const int note : cMajor)
    {
        track.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        track.addEvent(juce::MidiMessage::noteOff(1, note), 2 * bar);
    }
    // CC1 values 0 to 127 at ticks 0, 15, …, 1905, all inside the two bars (3840 ticks) of the
    // chord.
    for (int value = 0; value < 128; ++value)
        track.addEvent(juce::MidiMessage::controllerEvent(1, 1, value), 15 * value);
    // 64 pitch bends from 8192 − 3200 = 4992 to 8192 + 3100 = 11292, at ticks 7 to 7 + 29 × 63 =
    // 1834.
    for (int i = 0; i < 64; ++i)
        track.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + 100 * (i - 32)), 7 + 29 * i);
    // Sustain pedal (controller 64) down, then up.
    track.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 10);
    track.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 1000);
    track.addEvent(juce::MidiMessage::programChange(1, 5), 3);
    const juce::uint8 sysex[] = {0x7d, 0x01, 0x02};
    track.addEvent(juce::MidiMessage::createSysExMessage(sysex, 3), 1234);
    // The events were added out of time order, so the track is sorted before it is written.
    track.sort();
    return standardMidiFile({conductor, track}, ticksPerQuarter);
}

// Every message other than a note must come out exactly as it went in, at the same tick and with
// the same bytes, both built in and through the LV2. A run on the same input must then print
// nothing at all.
TEST_F(RenderTest, ControllersAndPedalsComeOutCompleteAtTheirTicks)
{
    const auto bytes = controllerFile();
    const auto input = write("controllers.mid", bytes);
    const auto expected = otherMessages(readMidiFile(bytes));
    // 128 controller sweep values, 64 bends, two sustain messages, one program change and one
    // system-exclusive message.
    ASSERT_EQ(expected.size(), 128u + 64u + 2u + 2u);

    const std::vector<std::pair<const char*, juce::StringArray>> ways{
        {"built in", {}},
        {"LV2", {"--plugin", NOTEWEFT_TEST_LV2_BUNDLE}},
    };
    for (const auto& [name, options] : ways)
    {
        SCOPED_TRACE(name);
        auto arguments = options;
        arguments.addArray({"--algorithm", "linear"});
        juce::MidiFile written;
        const auto notes = notesIn(render(input, "controllers-out.mid", arguments), &written);
        // Two bars of eighths with Linear.
        EXPECT_EQ(notes.size(), 16u);
        EXPECT_EQ(otherMessages(written), expected);

        // Nothing to report about messages on the way.
        auto withErrors = arguments;
        // The same input and options again, but through runRender, whose printed output must be
        // empty.
        withErrors.addArray({input.getFullPathName(), "-o", path("quiet.mid").getFullPathName()});
        const auto run = runRender(withErrors, true);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "");
    }
}

// Through the VST3 bundle some non-note messages change on the way. The run must still succeed,
// and its one line must give exactly how many of the messages sent did not come back unchanged,
// and mention VST3.
TEST_F(RenderTest, Vst3HostingSaysHowManyMessagesItMovedOrMerged)
{
    const auto bytes = controllerFile();
    const auto input = write("controllers.mid", bytes);
    const auto output = path("vst3.mid");
    const auto run = runRender({input.getFullPathName(), "-o", output.getFullPathName(), "--algorithm",
                                "linear", "--plugin", NOTEWEFT_TEST_VST3_BUNDLE},
                               true);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The number reported is the number of messages that are not in the output as they were
    // in the input; the notes themselves are exact.
    juce::MidiFile written;
    EXPECT_EQ(notesIn(output, &written).size(), 16u);
    const auto sent = otherMessages(readMidiFile(bytes));
    const auto received = otherMessages(written);
    std::vector<PlacedMessage> missing;
    // Both lists are sorted by the same order, so the difference is the messages sent that are not
    // in the output at the same tick with the same bytes.
    std::set_difference(sent.begin(), sent.end(), received.begin(), received.end(),
                        std::back_inserter(missing));
    ASSERT_GT(missing.size(), 0u) << "JUCE's VST3 hosting moves controllers to the block start";
    EXPECT_TRUE(run.output.startsWith("noteweft-render: " + juce::String(missing.size()) + " of " +
                                      juce::String(sent.size()) + " messages other than notes"))
        << run.output;
    EXPECT_TRUE(run.output.contains("VST3")) << run.output;
    EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
}

// "-o -" writes the MIDI file to standard output, and those bytes must equal what a file output
// holds. Anything else printed must not be mixed into that stream.
TEST_F(RenderTest, StandardOutputGetsTheSameFile)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    juce::MemoryBlock fromFile;
    ASSERT_TRUE(render(input, "file.mid", {"--key", "3"}).loadFileAsData(fromFile));
    int exitCode = -1;
    const auto fromStandardOutput =
        runRenderForBytes({input.getFullPathName(), "-o", "-", "--key", "3"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(fromStandardOutput == fromFile) << "the summary goes to stderr";
}

// Writing to a full device must fail with a one-line "No space left on device" message. Earlier
// outputs must keep their contents, and no file may appear, whichever output fails. A full
// standard output must fail the same way.
TEST_F(RenderTest, AFailedWriteFailsAndLeavesEarlierFilesAsTheyWere)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const juce::MemoryBlock earlier("earlier output", 14);
    const auto output = write("out.mid", earlier);
    const auto png = write("out.png", earlier);
    // The full device is named through a link in the test's folder: a tool that put a file of
    // its own in place of its target (as root it can) then replaces the link, not /dev/full.
    auto isFullDevice = []
    {
        // Zero-initialised, so no member of the result is left undefined.
        struct stat status
        {
        };
        // The device must exist and be a character device, or the test is skipped.
        return ::stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode);
    };
    if (!isFullDevice())
        GTEST_SKIP() << "this machine has no /dev/full device";
    const auto full = path("full.mid");
    // The second argument replaces an existing file at the link's path.
    ASSERT_TRUE(juce::File("/dev/full").createSymbolicLink(full, true));
    const juce::String fullName = full.getFullPathName();
    const int filesBefore = folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories);

    // The full device is named in turn as the MIDI output, as the PNG, as the MIDI output
    // alongside a state to save, and as the only state to save.
    const std::vector<juce::StringArray> cases{
        {input.getFullPathName(), "-o", fullName},
        {input.getFullPathName(), "-o", output.getFullPathName(), "--png", fullName},
        {input.getFullPathName(), "-o", fullName, "--png", png.getFullPathName(), "--save-state",
         path("new.state").getFullPathName()},
        {"--save-state", fullName},
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        const auto run = runRender(arguments, true);
        // If a run replaced the link or the device, the later cases would test something else, so
        // the test stops here.
        ASSERT_TRUE(isFullDevice() && full.isSymbolicLink());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output.trimEnd(),
                  "noteweft-render: cannot write " + fullName + ": No space left on device");
        juce::MemoryBlock afterOutput, afterPng;
        EXPECT_TRUE(output.loadFileAsData(afterOutput) && afterOutput == earlier);
        EXPECT_TRUE(png.loadFileAsData(afterPng) && afterPng == earlier);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), filesBefore)
            << "no temporary left, no new file";
    }

    int exitCode = -1;
    // Writing to standard output works when nothing is full.
    runRenderForBytes({input.getFullPathName(), "-o", "-"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    // The shell passes the program as $0 and the input as $1, and redirects standard output to the
    // full device.
    const auto toFull = runShell(
        {"sh", "-c", "\"$0\" \"$1\" -o - > /dev/full", NOTEWEFT_RENDER_PROGRAM, input.getFullPathName()});
    EXPECT_EQ(toFull.exitCode, 1);
    EXPECT_TRUE(toFull.output.contains("cannot write standard output: No space left on device"))
        << toFull.output;
}

// A tmpfs of 8 KiB is mounted inside a private mount namespace, with two earlier files already on
// it. A render with --save-state must fail for lack of space and leave both earlier files as they
// were, with no temporary file.
TEST_F(RenderTest, AFullDiskFailsAndLeavesEarlierFilesAsTheyWere)
{
    // An 8 KiB file system, mounted in a mount namespace of its own that ends with the shell.
    if (runShell({"unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=8k tmpfs /mnt"}).exitCode != 0)
        GTEST_SKIP() << "this machine does not allow a private mount (unshare -m, mount)";

    // Thirty-two bars of 1/32 notes: a MIDI file of about 8 KiB, which cannot fit next to
    // the earlier files.
    const auto input = write("long.mid", chordFile({{0, cMajor}}, 32 * bar));
    const auto disk = path("disk");
    const auto results = path("results");
    ASSERT_TRUE(disk.createDirectory() && results.createDirectory());
    // The mount exists only inside the namespace, so the exit code, standard error, copies of both
    // files and a listing of the folder are written to the results folder outside it, where the
    // test can read them.
    const char* script = R"(disk="$1"; results="$2"; program="$3"; input="$4"
mount -t tmpfs -o size=8k tmpfs "$disk" || exit 90
printf 'earlier output' > "$disk/out.mid"
printf 'earlier state' > "$disk/settings.state"
"$program" "$input" -o "$disk/out.mid" --save-state "$disk/settings.state" --set speed=1/32 \
    2> "$results/stderr"
echo $? > "$results/exit"
cp "$disk/out.mid" "$disk/settings.state" "$results/"
ls -A "$disk" > "$results/listing"
)";
    // The word after the script becomes $0, so the folders, the program and the input are $1 to
    // $4.
    const auto run = runShell({"unshare", "-m", "sh", "-c", script, "sh", disk.getFullPathName(),
                               results.getFullPathName(), NOTEWEFT_RENDER_PROGRAM, input.getFullPathName()});
    // 0 means the script ran to its end; a failed mount would exit with 90.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Seen from outside, the mount folder is empty: the tmpfs ended with the shell's namespace.
    EXPECT_EQ(disk.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << "the mount is gone";

    EXPECT_EQ(results.getChildFile("exit").loadFileAsString().trim(), "1");
    const auto errors = results.getChildFile("stderr").loadFileAsString();
    EXPECT_TRUE(errors.startsWith("noteweft-render: cannot write ") &&
                errors.contains("No space left on device"))
        << errors;
    EXPECT_EQ(results.getChildFile("out.mid").loadFileAsString(), "earlier output");
    // The small state would fit on the disk, yet it is not put in place because the MIDI file
    // failed.
    EXPECT_EQ(results.getChildFile("settings.state").loadFileAsString(), "earlier state")
        << "a file that fitted is not put in place when another failed";
    EXPECT_EQ(results.getChildFile("listing").loadFileAsString(), "out.mid\nsettings.state\n")
        << "no temporary left";
}

// Every pair of file arguments that name the same file must be refused before anything is written.
// This covers symbolic links, hard links, a relative path with "..", and a new file named twice.
// Reading a state and saving it back to itself in one run stays allowed.
TEST_F(RenderTest, NoOutputOverwritesTheInputOrAnotherOutput)
{
    const auto inputBytes = chordFile({{0, cMajor}}, bar);
    const auto input = write("chord.mid", inputBytes);
    const juce::MemoryBlock earlier("earlier output", 14);
    const auto output = write("out.mid", earlier);
    // A state is saved first, so the hard link and the --state cases have a real file.
    ASSERT_EQ(runRender({"--save-state", path("settings.state").getFullPathName()}).exitCode, 0);
    const auto state = path("settings.state");
    const auto link = path("link.mid");
    ASSERT_TRUE(input.createSymbolicLink(link, true));
    const auto hardLink = path("hard.state");
    // The hard link and the state share one file but have different paths, so the check must
    // compare the files, not the names.
    ASSERT_EQ(::link(state.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    // The output named from the working folder, with a detour.
    ASSERT_TRUE(path("sub").createDirectory());
    // A relative path that goes down into "sub" and back up before reaching out.mid.
    const auto relativeToHere =
        folder.getRelativePathFrom(juce::File::getCurrentWorkingDirectory()) + "/sub/../out.mid";

    const juce::String in = input.getFullPathName();
    const juce::String out = output.getFullPathName();
    struct CollisionCase
    {
        juce::StringArray arguments;
        const char* message;
    };
    const std::vector<CollisionCase> cases{
        {{in, "-o", in}, "the input file and -o name the same file"},
        {{in, "-o", out, "--png", in}, "the input file and --png name the same file"},
        {{link.getFullPathName(), "-o", out, "--png", in}, "the input file and --png name the same file"},
        {{in, "-o", link.getFullPathName()}, "the input file and -o name the same file"},
        {{in, "-o", out, "--png", out}, "-o and --png name the same file"},
        {{in, "-o", out, "--png", relativeToHere}, "-o and --png name the same file"},
        {{in, "-o", out, "--save-state", out}, "-o and --save-state name the same file"},
        {{in, "-o", out, "--state", in}, "the input file and --state name the same file"},
        {{in, "-o", hardLink.getFullPathName(), "--state", state.getFullPathName()},
         "-o and --state name the same file"},
        {{in, "-o", path("new.mid").getFullPathName(), "--png", path("new.mid").getFullPathName()},
         "-o and --png name the same file"},
    };
    // The state's bytes, checked unchanged after every case.
    juce::MemoryBlock stateBytes;
    ASSERT_TRUE(state.loadFileAsData(stateBytes));
    const int filesBefore = folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        const auto run = runRender(c.arguments, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.startsWith("noteweft-render: ") && run.output.contains(c.message))
            << run.output;
        juce::MemoryBlock afterInput, afterOutput, afterState;
        EXPECT_TRUE(input.loadFileAsData(afterInput) && afterInput == inputBytes);
        EXPECT_TRUE(output.loadFileAsData(afterOutput) && afterOutput == earlier);
        EXPECT_TRUE(state.loadFileAsData(afterState) && afterState == stateBytes);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), filesBefore);
    }

    // A state may be read and saved again in one run.
    render(input, "out.mid",
           {"--state", state.getFullPathName(), "--save-state", state.getFullPathName(), "--key", "9"});
    // Reading the state again shows key 9, so the earlier run did save its new key.
    const auto resaved = runRender({"--state", state.getFullPathName(), "--list-parameters", "--save-state",
                                    path("copy.state").getFullPathName()});
    EXPECT_EQ(resaved.exitCode, 0);
    EXPECT_TRUE(resaved.output.contains("key 9 (0x9)")) << resaved.output;
}

/** A saved block as the framework wraps an XML document: a magic number, the length, the text. */
juce::MemoryBlock stateBlock(const juce::String& document)
{
    // Two 32-bit integers, the magic number and the text length with its closing zero, then the
    // UTF-8 text and that zero.
    juce::MemoryOutputStream stream;
    stream.writeInt(0x21324356);
    stream.writeInt(static_cast<int>(document.getNumBytesAsUTF8()) + 1);
    stream.write(document.toRawUTF8(), document.getNumBytesAsUTF8() + 1);
    return stream.getMemoryBlock();
}

/** The XML text of a saved state file, without the framework's envelope and closing zero. */
juce::String documentInState(const juce::File& stateFile)
{
    juce::MemoryBlock bytes;
    // 8 header bytes plus the closing zero: more than 9 bytes means the document has at least one
    // character.
    EXPECT_TRUE(stateFile.loadFileAsData(bytes) && bytes.getSize() > 9) << stateFile.getFullPathName();
    if (bytes.getSize() <= 9)
        return {};
    // Skips the 8-byte header and leaves out the final zero byte.
    return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()) + 8,
                                  static_cast<int>(bytes.getSize()) - 9);
}

// A state the tool saved is changed in one way per case: another version, a gate of inf, an
// attribute given twice, another root element, or nesting 30,000 levels deep. Each must fail with
// its own one-line reason and no output. The unchanged document must be accepted.
TEST_F(RenderTest, AStateThePluginRefusesIsAnError)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto saved = path("saved.state");
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--algorithm", "linear", "--key", "5"}).exitCode,
        0);
    const auto document = documentInState(saved);
    // The replacements below depend on these exact texts being in the saved document.
    ASSERT_TRUE(document.contains("version=\"2\"") && document.contains("algorithm=\"3\"") &&
                document.contains("<PARAM id=\"gate\" value=\"100.0\"/>"))
        << document;

    struct RefusedCase
    {
        const char* name;
        juce::String document;
        const char* message;
    };
    const std::vector<RefusedCase> cases{
        {"version 3", document.replace("version=\"2\"", "version=\"3\""),
         "it is a version 3 Vorda-Preset document"},
        {"version 1", document.replace("version=\"2\"", "version=\"1\""),
         "it is a version 1 Vorda-Preset document"},
        {"a gate of inf",
         document.replace("<PARAM id=\"gate\" value=\"100.0\"/>", "<PARAM id=\"gate\" value=\"inf\"/>"),
         "the plug-in does not take the state"},
        {"an attribute twice", document.replace("key=\"5\"", "key=\"5\" key=\"6\""),
         "the plug-in does not take the state"},
        {"another root", document.replace("Vorda-Preset", "Other-Preset"),
         "the plug-in does not take the state"},
        {"nested 30,000 levels", juce::String(nestedDocument(30000)),
         "the document is nested more than 32 levels"},
    };
    const auto output = path("out.mid");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // replace() leaves the text as it was when the pattern is absent; this makes sure each
        // case really changed the document.
        ASSERT_NE(c.document, document);
        const auto state = write("case.state", stateBlock(c.document));
        const auto run = runRender(
            {input.getFullPathName(), "-o", output.getFullPathName(), "--state", state.getFullPathName()},
            true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.startsWith("noteweft-render: ") && run.output.contains(c.message))
            << run.output;
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE(output.exists());
    }

    // The same document as it was is taken.
    const auto state = write("case.state", stateBlock(document));
    // The unchanged document in the same envelope is accepted, so the failures above come from the
    // changes.
    EXPECT_EQ(runRender({input.getFullPathName(), "-o", output.getFullPathName(), "--state",
                         state.getFullPathName()})
                  .exitCode,
              0);
}

// A state with algorithm 1 and a Linear child holding direction="1" and zigzag="1", given with
// --restart. The first six notes must rise 60, 64, 67 twice.
TEST_F(RenderTest, AnOlderAlgorithmNumberInAStateKeepsItsMeaningUnderALinearOption)
{
    // The state's algorithm 1 is the older "Linear up": it is converted when the state is
    // read, so a Linear option given on top (which names Linear, 3) plays it ascending and
    // without the zigzag the document's Linear child still holds.
    const auto xml = juce::String(R"(<Vorda-Preset version="2" key="5" algorithm="1">)") +
                     R"(<LinearParameters direction="1" zigzag="1" restart="0"/></Vorda-Preset>)";
    juce::MemoryBlock block;
    // The XML is wrapped in the framework's own binary state format.
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), block);
    const auto state = write("older.state", block);
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));

    const auto notes =
        pitches(notesIn(render(input, "out.mid", {"--state", state.getFullPathName(), "--restart"})));
    ASSERT_GE(notes.size(), 6u);
    EXPECT_EQ(std::vector<int>(notes.begin(), notes.begin() + 6), (std::vector<int>{60, 64, 67, 60, 64, 67}));
}

// A state with no key must give the same bytes on every run, equal to a render with --key 0. Its
// gate of 50 must also be taken.
TEST_F(RenderTest, AStateWithoutAKeyPlaysWithTheKeyZero)
{
    // The older unversioned document: Random order, gate 50, and no key.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 4 * bar));
    const auto state =
        write("older.state", stateBlock("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<VORDA-PARAMETERS algorithm=\"0\">"
                                        "<PARAM id=\"gate\" value=\"50.0\"/></VORDA-PARAMETERS>"));
    juce::MemoryBlock first, second, withKeyZero;
    ASSERT_TRUE(render(input, "first.mid", {"--state", state.getFullPathName()}).loadFileAsData(first));
    ASSERT_TRUE(render(input, "second.mid", {"--state", state.getFullPathName()}).loadFileAsData(second));
    ASSERT_TRUE(render(input, "zero.mid", {"--algorithm", "random", "--set", "gate=50", "--key", "0"})
                    .loadFileAsData(withKeyZero));
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == withKeyZero);
    const auto notes = notesIn(path("first.mid"));
    ASSERT_EQ(notes.size(), 32u);
    // Gate 50 of an eighth step is 120 ticks.
    EXPECT_EQ(notes.front().length, eighth / 2.0) << "the state's gate was taken";
}
} // namespace

// The parameter list shows each pattern control with its default and range. A value may be given
// as a number, with its unit, or as a case-different display text. Out-of-range values are
// refused.
TEST_F(RenderTest, PatternControlsAreSetByNumberOrDisplayText)
{
    const auto list = runRender({"--list-parameters"});
    EXPECT_EQ(list.exitCode, 0);
    for (const char* row : {"octaves         Octaves         1 oct         1 oct .. 4 oct",
                            "latch           Latch           Off           Off On",
                            "swing           Swing           50.0%         50.0% .. 75.0%",
                            "timing_delay    Delay           0.0% of step  0.0% of step .. 30.0% of step"})
        EXPECT_TRUE(list.output.contains(row)) << row << "\n" << list.output;

    // A held C in eighths over two octaves with a dotted swing; the unit may be typed or not.
    const auto input = write("c.mid", chordFile({{0, {60}}}, bar));
    // Both lists mean the same three settings, so both renders must give the same notes.
    for (const juce::StringArray& values : {juce::StringArray{"octaves=2", "swing=75", "latch=on"},
                                            juce::StringArray{"octaves=2 oct", "swing=75.0%", "latch=On"}})
    {
        SCOPED_TRACE(values.joinIntoString(" "));
        juce::StringArray options{"--algorithm", "linear", "--tail", "0"};
        for (const auto& value : values)
            options.addArray({"--set", value});
        const auto notes = notesIn(render(input, "out.mid", options));
        ASSERT_GE(notes.size(), 8u);
        for (std::size_t s = 0; s < 8; ++s)
        {
            // Over two octaves, a single held C alternates between 60 and 72.
            EXPECT_EQ(notes[s].note, s % 2 == 0 ? 60 : 72) << "step " << s;
            // Swing 75 % moves every odd step half an eighth late: step 1 at 240 + 120 = 360, step
            // 3 at 720 + 120 = 840.
            EXPECT_EQ(notes[s].tick, double(s * eighth + (s % 2 == 1 ? eighth / 2 : 0))) << "step " << s;
        }
    }

    const auto wrong = runRender(
        {input.getFullPathName(), "-o", path("x.mid").getFullPathName(), "--set", "octaves=5"}, true);
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.output.contains("octaves must be from 1 to 4, not 5")) << wrong.output;
}
// "x - ~ x" sets a four-step pattern over eighths: step 0 plays, step 1 rests, the tie on step 2
// follows a rest and sounds nothing, and step 3 plays at level 50. Over one bar the pattern plays
// twice, at ticks 0, 720, 960 and 1680. Invalid step characters, too many steps and out-of-range
// levels are refused.
TEST_F(RenderTest, StepPatternAndPlayingFromTheKeysFromTheCommandLine)
{
    // C E G in eighths: "x - ~ x" over four steps (Pattern Steps becomes 4), levels 100 and 50.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto notes = notesIn(render(input, "out.mid",
                                      {"--algorithm", "linear", "--tail", "0", "--pattern", "x - ~ x",
                                       "--levels", "100,100,100,50", "--set", "channel=3"}));
    ASSERT_EQ(notes.size(), 4u);
    const double expectedTicks[] = {0.0, 3.0 * eighth, 4.0 * eighth, 7.0 * eighth};
    const int expectedVelocities[] = {100, 50, 100, 50};
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ(notes[i].tick, expectedTicks[i]) << "note " << i;
        EXPECT_EQ(notes[i].velocity, expectedVelocities[i]) << "note " << i;
        EXPECT_EQ(notes[i].length, double(eighth)) << "a tie after a rest sounds nothing";
    }

    // --set pattern_length wins over the count of --pattern; --order played.
    const auto played =
        notesIn(render(write("played.mid", chordFile({{0, {67, 60, 64}}}, bar)), "played-out.mid",
                       {"--order", "played", "--tail", "0", "--pattern", "x-", "--set", "pattern_length=1"}));
    ASSERT_EQ(played.size(), 8u) << "one step of the pattern: every step plays";
    for (std::size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(played[i].note, std::vector<int>({67, 60, 64})[i % 3])
            << "the order the keys came in, note " << i;

    const auto out = path("x.mid").getFullPathName();
    const std::pair<juce::StringArray, const char*> refused[] = {
        {{"--pattern", "x o x"}, "--pattern: a step is x (play), - (rest), ~ (tie) or c (chord), not 'o'"},
        {{"--pattern", juce::String::repeatedString("x", 33)}, "--pattern: a pattern has at most 32 steps"},
        {{"--levels", "100,0"}, "--levels: a level is a whole number from 1 to 100, not '0'"},
        {{"--levels", "101"}, "--levels: a level is a whole number from 1 to 100, not '101'"},
        {{"--order", "sideways"}, "--order"},
    };
    for (const auto& [options, message] : refused)
    {
        // Each refused option follows a valid input and output, so the failure comes from that
        // option.
        juce::StringArray arguments{input.getFullPathName(), "-o", out};
        arguments.addArray(options);
        const auto run = runRender(arguments, true);
        EXPECT_NE(run.exitCode, 0) << options.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains(message)) << run.output;
    }
}
} // namespace noteweft

namespace noteweft
{
namespace
{
/** The notes of one bar of a render of the progression (C, A minor, F, G, a bar each). */
std::vector<PlayedNote> inBar(const std::vector<PlayedNote>& notes, int barIndex)
{
    // Notes starting in the half-open range [barIndex × 1920, (barIndex + 1) × 1920).
    std::vector<PlayedNote> result;
    for (const auto& n : notes)
        if (n.tick >= barIndex * bar && n.tick < (barIndex + 1) * bar)
            result.push_back(n);
    return result;
}

/** Every note of the notes' first `count` is one of `chord`, each once. */
bool dealsTheChord(const std::vector<PlayedNote>& notes, std::size_t first, std::vector<int> chord)
{
    // Too few notes from first onwards can never deal the chord.
    if (notes.size() < first + chord.size())
        return false;
    std::vector<int> played;
    for (std::size_t i = first; i < first + chord.size(); ++i)
        played.push_back(notes[i].note);
    // Sorting both sides ignores the order of playing. The chord is a copy, so sorting it leaves
    // the caller's vector as it was.
    std::sort(played.begin(), played.end());
    std::sort(chord.begin(), chord.end());
    return played == chord;
}

bool evenSteps(const std::vector<PlayedNote>& notes, double step)
{
    // Note i must start at exactly i × step, counted from tick 0, so only a list that starts at
    // tick 0 can pass.
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].tick != static_cast<double>(i) * step)
            return false;
    // An empty list does not count as evenly stepped.
    return !notes.empty();
}

// The first two chords of the progression example, in ascending order.
const std::vector<int> progressionC{60, 64, 67, 72};
const std::vector<int> progressionAm{57, 60, 64, 69};
// 120 ticks.
constexpr int sixteenth = eighth / 2;

// A factory preset, what its name promises, and a check that gets every note of the render and the
// notes of the first bar.
struct PresetCase
{
    const char* name;
    const char* promise;
    std::function<bool(const std::vector<PlayedNote>& all, const std::vector<PlayedNote>& firstBar)> holds;
};
} // namespace

// The preset list must name exactly these presets, in this order. Rendering the progression with
// each one must satisfy its check.
TEST_F(RenderTest, EachFactoryPresetPlaysWhatItsNamePromises)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const std::vector<PresetCase> cases{
        {"Init", "Random in eighths, dealing each chord",
         [](const auto&, const auto& b)
         { return evenSteps(b, eighth) && dealsTheChord(b, 0, progressionC); }},
        {"Up in Eighths", "Linear up in eighths",
         [](const auto&, const auto& b)
         { return evenSteps(b, eighth) && pitches(b) == std::vector<int>{60, 64, 67, 72, 60, 64, 67, 72}; }},
        {"Down in Sixteenths", "Linear down in sixteenths",
         [](const auto&, const auto& b)
         {
             // Sixteen sixteenths in a bar, C major from the top down, four times.
             return evenSteps(b, sixteenth) && pitches(b) == std::vector<int>{72, 67, 64, 60, 72, 67, 64, 60,
                                                                              72, 67, 64, 60, 72, 67, 64, 60};
         }},
        {"Zigzag over Two Octaves", "up two octaves, then turning down",
         [](const auto&, const auto& b)
         {
             // Starts on 60 and reaches 84, two octaves up. A note after the top that is lower
             // than 84 and higher than 60 shows the figure turning back down.
             const auto p = pitches(b);
             const auto top = std::max_element(p.begin(), p.end());
             return evenSteps(b, sixteenth) && p.front() == 60 && *top == 84 && top + 1 != p.end() &&
                    *(top + 1) < 84 && *(top + 1) > 60;
         }},
        {"As Played", "the keys' order, each chord's notes once in turn",
         [](const auto& all, const auto& b)
         {
             // The second bar's chord, A minor, is also dealt once from its first step.
             return evenSteps(b, eighth) && dealsTheChord(b, 0, progressionC) &&
                    dealsTheChord(inBar(all, 1), 0, progressionAm);
         }},
        {"Random Dealt Sixteenths", "Random in sixteenths, dealing each chord",
         [](const auto&, const auto& b)
         {
             // Three complete groups of four sixteenths each hold each chord note once.
             return evenSteps(b, sixteenth) && dealsTheChord(b, 0, progressionC) &&
                    dealsTheChord(b, 4, progressionC) && dealsTheChord(b, 8, progressionC);
         }},
        {"Random with Repeats", "never a note twice in a row; varied velocity",
         [](const auto& all, const auto&)
         {
             // Only steps before bar 5 are checked for repeats. Over the whole render there must
             // be more than 32 notes and more than three velocities.
             std::set<int> velocities;
             for (std::size_t i = 0; i < all.size(); ++i)
             {
                 velocities.insert(all[i].velocity);
                 if (i > 0 && all[i].note == all[i - 1].note && all[i].tick < 4 * bar)
                     return false;
             }
             return all.size() > 32 && velocities.size() > 3;
         }},
        {"Spiral In from the Bottom", "bottom, top, then inwards",
         [](const auto&, const auto& b)
         { return evenSteps(b, eighth) && pitches(b) == std::vector<int>{60, 72, 64, 67, 60, 72, 64, 67}; }},
        {"Spiral Out over Three Octaves", "from the middle out, over three octaves",
         [](const auto&, const auto& b)
         {
             // Three octaves above 60 reach 96. The first note is neither end, and the notes span
             // exactly 60 to 96.
             const auto p = pitches(b);
             return evenSteps(b, sixteenth) && p.front() != 60 && p.front() != 96 &&
                    *std::max_element(p.begin(), p.end()) == 96 &&
                    *std::min_element(p.begin(), p.end()) == 60;
         }},
        {"Swung Sixteenths", "every second sixteenth late",
         [](const auto&, const auto& b)
         { return b.size() == 16 && b[0].tick == 0 && b[1].tick > sixteenth && b[2].tick == 2 * sixteenth; }},
        {"Latched Chord", "goes on playing after the keys are up",
         [](const auto& all, const auto&) { return !all.empty() && all.back().tick >= 4 * bar + eighth; }},
        {"Six Steps a Bar", "six steps to the bar",
         [](const auto&, const auto& b) { return evenSteps(b, bar / 6.0) && b.size() == 6; }},
        {"Every 300 ms", "a step every 300 ms (288 ticks at 120 BPM)",
         [](const auto&, const auto& b) { return b.size() > 1 && b[1].tick == 288 && b[2].tick == 576; }},
        {"Steps with Rests and Ties", "x-xx~x-x: rests on 2 and 7, the fourth step tied on",
         [](const auto&, const auto& b)
         {
             // x-xx~x-x over sixteen sixteenths gives ten onsets. The note on step 3 is tied over
             // step 4, so it lasts two sixteenths.
             std::vector<double> starts;
             for (const auto& n : b)
                 starts.push_back(n.tick);
             const std::vector<double> expected{0,
                                                2 * sixteenth,
                                                3 * sixteenth,
                                                5 * sixteenth,
                                                7 * sixteenth,
                                                8 * sixteenth,
                                                10 * sixteenth,
                                                11 * sixteenth,
                                                13 * sixteenth,
                                                15 * sixteenth};
             return starts == expected && b[2].length == 2 * sixteenth && b[0].length == sixteenth;
         }},
        {"Accents in Four", "levels 100, 50, 75, 50 of velocity 100, half-step notes",
         [](const auto&, const auto& b)
         {
             // The first step lasts half a sixteenth, 60 ticks.
             std::vector<int> velocities;
             for (std::size_t i = 0; i < 4 && i < b.size(); ++i)
                 velocities.push_back(b[i].velocity);
             return evenSteps(b, sixteenth) && velocities == std::vector<int>{100, 50, 75, 50} &&
                    b[0].length == sixteenth / 2;
         }},
        {"Velocity from the Keys", "the keys' velocity (96), not the slider's",
         [](const auto& all, const auto&)
         {
             // Every note keeps the keys' velocity of 96.
             return !all.empty() &&
                    std::all_of(all.begin(), all.end(), [](const auto& n) { return n.velocity == 96; });
         }},
        // The lanes: ratchets, pitch offsets, chord steps and lanes of lengths of their own.
        {"Trance Ratchets", "sixteenths, the third and seventh of every eight repeated 2 and 4 times",
         [](const auto&, const auto& b)
         {
             // Each group of eight steps gives 8 + 1 + 3 = 12 notes, 24 in the bar. Step 2's
             // repeat sits at 2.5 sixteenths. Step 6 plays four times, 30 ticks apart: b[7] at 6
             // sixteenths and b[8] at 6.25. Each of these notes lasts 18 ticks.
             return b.size() == 24 && b[2].tick == 2 * sixteenth && b[3].tick == 2.5 * sixteenth &&
                    b[8].tick == 6.25 * sixteenth && b[8].length == sixteenth * 3 / 20;
         }},
        {"Octave-Jumping Bass", "C E G C moved 0, +12, 0, -12",
         [](const auto&, const auto& b)
         {
             // C E G C (60, 64, 67, 72) moved by 0, +12, 0 and −12 gives 60, 76, 67, 60. The first
             // three steps last 60, 84 and 120 ticks.
             return evenSteps(b, sixteenth) &&
                    pitches(b) ==
                        std::vector<int>{60, 76, 67, 60, 60, 76, 67, 60, 60, 76, 67, 60, 60, 76, 67, 60} &&
                    b[0].length == sixteenth / 2 && b[1].length == sixteenth * 7 / 10 &&
                    b[2].length == sixteenth;
         }},
        {"Chord Stabs", "the whole chord on steps 1, 4 and 7 of eight",
         [](const auto&, const auto& b)
         {
             // Six chords of four notes give 24 notes. Notes starting on the same tick are merged
             // into one onset, giving steps 0, 3 and 6 of each group of eight. The fifth note,
             // which opens the second chord, has velocity 80.
             const auto p = pitches(b);
             std::vector<double> starts;
             for (const auto& n : b)
                 if (starts.empty() || starts.back() != n.tick)
                     starts.push_back(n.tick);
             return b.size() == 24 &&
                    starts ==
                        std::vector<double>{
                            0, 3 * sixteenth, 6 * sixteenth, 8 * sixteenth, 11 * sixteenth, 14 * sixteenth} &&
                    std::vector<int>(p.begin(), p.begin() + 4) == std::vector<int>{60, 64, 67, 72} &&
                    b[4].velocity == 80;
         }},
        {"Five against Seven", "a repeat every fifth step, an offset on the third and sixth of seven",
         [](const auto&, const auto& b)
         {
             // Twenty notes: sixteen steps, plus a second hit on steps 0, 5, 10 and 15, half a
             // sixteenth later. b[3] is step 2 at 79, b[6] is step 5 at 71, and b[7] is step 5's
             // second hit.
             const auto p = pitches(b);
             return b.size() == 20 && b[1].tick == 0.5 * sixteenth && p[3] == 79 && p[6] == 71 &&
                    b[6].tick == 5 * sixteenth && b[7].tick == 5.5 * sixteenth;
         }},
    };

    const auto listed = runRender({"--list-presets"});
    ASSERT_EQ(listed.exitCode, 0);
    juce::StringArray names;
    // One preset name per line; trimming drops the final newline so it adds no empty name.
    names.addLines(listed.output.trimEnd());
    juce::StringArray tested;
    for (const auto& c : cases)
        tested.add(c.name);
    EXPECT_EQ(names, tested) << "every factory preset has a line in the table, in menu order";

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + ": " + c.promise);
        // The first bar's pitches are printed when a check fails.
        const auto notes = notesIn(render(input, "preset.mid", {"--preset", c.name}));
        EXPECT_TRUE(c.holds(notes, inBar(notes, 0)))
            << "bar 1: " << ::testing::PrintToString(pitches(inBar(notes, 0)));
    }
}

// A preset overrides a state, and options given on the command line override the preset. A preset
// file written from a saved state plays like the factory preset it came from. An unknown name or a
// foreign file is a one-line error with no output.
TEST_F(RenderTest, APresetComesAfterTheStateAndBeforeTheOptions)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");

    // The preset overrides a state; --direction and --set override the preset.
    const auto state = path("state.bin");
    // The state names Spiral; the preset's Linear up must win.
    ASSERT_EQ(runRender({"--save-state", state.getFullPathName(), "--algorithm", "spiral"}).exitCode, 0);
    const auto up =
        notesIn(render(input, "up.mid", {"--state", state.getFullPathName(), "--preset", "Up in Eighths"}));
    EXPECT_EQ(pitches(inBar(up, 0)), (std::vector<int>{60, 64, 67, 72, 60, 64, 67, 72}));
    const auto down = notesIn(render(
        input, "down.mid", {"--preset", "Up in Eighths", "--direction", "down", "--set", "speed=1/4"}));
    // --direction down and speed 1/4 replace the preset's values: four quarters from the top.
    EXPECT_EQ(pitches(inBar(down, 0)), (std::vector<int>{72, 67, 64, 60}));

    // A preset file saved by the plug-in plays as the preset it was saved from.
    const auto saved = path("saved.bin");
    ASSERT_EQ(runRender({"--save-state", saved.getFullPathName(), "--preset", "Steps with Rests and Ties"})
                  .exitCode,
              0);
    juce::MemoryBlock block;
    ASSERT_TRUE(saved.loadFileAsData(block));
    // The saved state's XML is taken out of its binary envelope and stored as plain text, which
    // --preset reads.
    const auto document = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    ASSERT_NE(document, nullptr);
    const auto file = path("Mine.noteweft");
    ASSERT_TRUE(file.replaceWithText(document->toString()));
    const auto fromFactory = notesIn(render(input, "factory.mid", {"--preset", "Steps with Rests and Ties"}));
    const auto fromFile = notesIn(render(input, "file.mid", {"--preset", file.getFullPathName()}));
    EXPECT_EQ(pitches(fromFile), pitches(fromFactory));
    EXPECT_EQ(fromFile.size(), fromFactory.size());

    // An unknown name or a file that is not a preset is a one-line error.
    const auto foreign = path("foreign.noteweft");
    ASSERT_TRUE(foreign.replaceWithText("<html/>"));
    // "init" in lower case must not match the factory preset "Init".
    for (const auto& [given, reason] :
         {std::pair<juce::String, const char*>{"init", "neither a factory preset"},
          {foreign.getFullPathName(), "not a Noteweft preset"}})
    {
        const auto run = runRender(
            {input.getFullPathName(), "-o", path("x.mid").getFullPathName(), "--preset", given}, true);
        EXPECT_EQ(run.exitCode, 1) << given;
        EXPECT_TRUE(run.output.contains(reason)) << run.output;
        EXPECT_FALSE(path("x.mid").exists());
    }
}

// A stored order number that names no order was taken from a preset and played nothing,
// refused from a state, and written by --save-state in a state that --state then refused.
// Every route takes it, plays the default order (Random) and keeps the number.
TEST_F(RenderTest, AnOrderNumberThatNamesNoOrderPlaysRandomOnEveryRoute)
{
    // A state with algorithm 99 or −7 must play the same pitches as Random with key 5. This holds
    // whether it is read as a state or as a preset, and the number must survive --save-state and
    // still be read back.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto random = notesIn(render(input, "random.mid", {"--algorithm", "random", "--key", "5"}));
    ASSERT_FALSE(random.empty());
    const auto saved = path("saved.state");
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--algorithm", "random", "--key", "5"}).exitCode,
        0);
    const auto document = documentInState(saved);
    // The replacement below depends on this exact text.
    ASSERT_TRUE(document.contains("algorithm=\"0\"")) << document;

    for (const auto* number : {"99", "-7"})
    {
        SCOPED_TRACE(number);
        const auto stored = document.replace("algorithm=\"0\"", juce::String("algorithm=\"") + number + "\"");
        const auto state = write("unknown.state", stateBlock(stored));
        // The same text as a preset file: plain XML, without the binary envelope or the closing
        // zero.
        const auto preset =
            write("unknown.noteweft", juce::MemoryBlock(stored.toRawUTF8(), stored.getNumBytesAsUTF8()));
        EXPECT_EQ(pitches(notesIn(render(input, "state.mid", {"--state", state.getFullPathName()}))),
                  pitches(random));
        EXPECT_EQ(pitches(notesIn(render(input, "preset.mid", {"--preset", preset.getFullPathName()}))),
                  pitches(random));

        // Saved back with its number, and taken again.
        const auto resaved = path("resaved.state");
        ASSERT_EQ(runRender({"--state", state.getFullPathName(), "--save-state", resaved.getFullPathName()})
                      .exitCode,
                  0);
        EXPECT_TRUE(documentInState(resaved).contains(juce::String("algorithm=\"") + number + "\""));
        EXPECT_EQ(pitches(notesIn(render(input, "resaved.mid", {"--state", resaved.getFullPathName()}))),
                  pitches(random));
    }
}

namespace
{
/** Runs the program where it must fail at once: its standard error, or a failure (and the
    program ended) when it still runs after ten seconds. */
Run runRenderThatMustFailAtOnce(const juce::StringArray& arguments)
{
    // Only standard error is captured.
    juce::StringArray command{NOTEWEFT_RENDER_PROGRAM};
    command.addArray(arguments);
    juce::ChildProcess process;
    // If the program cannot start, a default Run comes back, which fails the caller's checks.
    if (!process.start(command, juce::ChildProcess::wantStdErr))
        return {};
    // A run that takes more than ten seconds is killed and reported, so a hang fails this test
    // instead of blocking the suite.
    if (!process.waitForProcessToFinish(10000))
    {
        process.kill();
        ADD_FAILURE() << "still running: " << arguments.joinIntoString(" ");
        return {};
    }
    Run run;
    run.output = process.readAllProcessOutput();
    run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}
} // namespace

// A FIFO as the input, the state or the preset hung the program; /dev/zero grew its memory
// until it aborted; a state or preset nested some thousands of levels deep crashed it.
TEST_F(RenderTest, AnInputThatIsNotARegularFileOrIsNestedTooDeeplyIsRefusedAtOnce)
{
    // Each case names an input, state or preset that is not a regular file, or a document nested
    // 30,000 levels deep. Each must be refused within the time limit with exit code 1, a single
    // line and no output.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto fifo = path("fifo");
    // A named pipe that only its owner can read or write; opening it for reading would wait for a
    // writer.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // A link with a .mid name to /dev/zero, so a check that only looks at the name or the link
    // does not pass it as a file.
    const auto zeroLink = path("zero.mid");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(zeroLink, true));
    const auto deep = nestedDocument(30000);
    // The deep document as a preset is plain text; as a state it is wrapped in the binary
    // envelope.
    const auto deepPreset = write("deep.noteweft", juce::MemoryBlock(deep.data(), deep.size()));
    const auto deepState = write("deep.state", stateBlock(juce::String(deep)));
    const auto output = path("out.mid").getFullPathName();

    const std::pair<juce::StringArray, juce::String> cases[] = {
        {{fifo.getFullPathName(), "-o", output},
         "cannot read " + fifo.getFullPathName() + ": it is not a regular file"},
        {{"/dev/zero", "-o", output}, "cannot read /dev/zero: it is not a regular file"},
        {{zeroLink.getFullPathName(), "-o", output}, "it is not a regular file"},
        {{input.getFullPathName(), "-o", output, "--state", fifo.getFullPathName()},
         "cannot read the state file " + fifo.getFullPathName() + ": it is not a regular file"},
        {{input.getFullPathName(), "-o", output, "--preset", fifo.getFullPathName()},
         "fifo: it cannot be read (it is not a regular file)"},
        {{input.getFullPathName(), "-o", output, "--preset", "/dev/urandom"},
         "urandom: it cannot be read (it is not a regular file)"},
        {{input.getFullPathName(), "-o", output, "--preset", deepPreset.getFullPathName()},
         "deep.noteweft: it is nested more than 32 levels"},
        {{input.getFullPathName(), "-o", output, "--state", deepState.getFullPathName()},
         "the document is nested more than 32 levels"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        // Every case goes through the timed runner, since each one could wait or grow without end.
        const auto run = runRenderThatMustFailAtOnce(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(message)) << run.output;
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE(path("out.mid").exists());
    }
}
} // namespace noteweft
