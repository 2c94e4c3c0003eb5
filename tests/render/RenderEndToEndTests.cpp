// Runs the built noteweft-render on small MIDI files and checks the files it writes: the
// notes each note order plays, the tempo map, reproducibility, saved states and errors.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int eighth = ticksPerQuarter / 2;
constexpr int bar = 4 * ticksPerQuarter;
const std::vector<int> cMajor{60, 64, 67};

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout, or stderr when the run was asked for errors
};

Run runRender(const juce::StringArray& arguments, bool readErrors = false)
{
    juce::StringArray command{NOTEWEFT_RENDER_PROGRAM};
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command, readErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
        return {};
    Run run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}

struct Tempo
{
    int tick;
    double bpm;
};

/** A format-1 file: the tempo changes in a conductor track, the chords in a second track. */
juce::MemoryBlock chordFile(const std::vector<std::pair<int, std::vector<int>>>& chordsAtTicks, int endTick,
                            const std::vector<Tempo>& tempos = {{0, 120.0}})
{
    juce::MidiMessageSequence conductor;
    for (const auto& tempo : tempos)
        conductor.addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(60.0e6 / tempo.bpm)),
                           tempo.tick);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);

    juce::MidiMessageSequence notes;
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
    notes.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    file.addTrack(conductor);
    file.addTrack(notes);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream(bytes, false);
    file.writeTo(stream, 1);
    stream.flush();
    return bytes;
}

struct PlayedNote
{
    double tick;
    int note;
    int velocity;
    double length;
};

std::vector<PlayedNote> notesIn(const juce::File& midiFile, juce::MidiFile* fileOut = nullptr)
{
    juce::MidiFile file;
    juce::FileInputStream stream(midiFile);
    EXPECT_TRUE(stream.openedOk() && file.readFrom(stream)) << midiFile.getFullPathName();
    std::vector<PlayedNote> notes;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto& track = *file.getTrack(t);
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer(i)->message;
            if (m.isNoteOn())
            {
                const double end = track.getTimeOfMatchingKeyUp(i);
                notes.push_back(
                    {m.getTimeStamp(), m.getNoteNumber(), m.getVelocity(), end - m.getTimeStamp()});
            }
        }
    }
    if (fileOut != nullptr)
        *fileOut = file;
    return notes;
}

std::vector<int> pitches(const std::vector<PlayedNote>& notes)
{
    std::vector<int> result;
    for (const auto& n : notes)
        result.push_back(n.note);
    return result;
}

class RenderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE(folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File path(const juce::String& name) const { return folder.getChildFile(name); }

    /** Renders and expects success; returns the output file. */
    juce::File render(const juce::File& input, const juce::String& outputName,
                      const juce::StringArray& options)
    {
        const auto output = path(outputName);
        juce::StringArray arguments{input.getFullPathName(), "-o", output.getFullPathName()};
        arguments.addArray(options);
        const auto run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return output;
    }
};

// A C major chord held for two bars, arpeggiated in eighths: sixteen steps.
struct OrderCase
{
    const char* name;
    juce::StringArray options;
    std::vector<int> figure; // repeats from step 0
    int stepTicks = eighth;
};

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

TEST_F(RenderTest, ASixEightFilePlaysOnItsEighthNoteGrid)
{
    // Four bars of 6/8 at 120 BPM (a quarter-note tempo): two of A minor, two of E major.
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("six-eight.mid");
    const auto notes = notesIn(render(input, "six-eight-out.mid", {"--algorithm", "linear", "--set", "speed=1/8"}));
    ASSERT_EQ(notes.size(), 24u);
    for (std::size_t s = 0; s < notes.size(); ++s)
    {
        EXPECT_EQ(notes[s].tick, static_cast<double>(s * eighth)) << "step " << s;
        EXPECT_EQ(notes[s].length, static_cast<double>(eighth)) << "step " << s;
    }
    EXPECT_EQ(notes[12].note, 56) << "the second chord starts on the third bar";
}

TEST_F(RenderTest, RandomOrderDealsEveryNoteOncePerCycleAndReplaceNeverRepeats)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 4 * bar));

    const auto dealt = pitches(notesIn(render(input, "dealt.mid", {"--algorithm", "random", "--key", "7"})));
    ASSERT_EQ(dealt.size(), 32u);
    for (std::size_t cycle = 0; cycle + 3 <= dealt.size(); cycle += 3)
    {
        std::vector<int> notes(dealt.begin() + static_cast<long>(cycle),
                               dealt.begin() + static_cast<long>(cycle) + 3);
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, cMajor) << "cycle starting at step " << cycle;
    }

    const auto replaced = pitches(notesIn(render(input, "replaced.mid", {"--replace", "--key", "7"})));
    ASSERT_EQ(replaced.size(), 32u);
    for (std::size_t s = 1; s < replaced.size(); ++s)
        EXPECT_NE(replaced[s], replaced[s - 1]) << "step " << s;
    EXPECT_NE(dealt, replaced);

    // Another key deals another order.
    EXPECT_NE(pitches(notesIn(render(input, "other.mid", {"--algorithm", "random", "--key", "0x8000"}))),
              dealt);
}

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
}

TEST_F(RenderTest, ChordChangesAreFollowed)
{
    // C major for a bar and a half, then F major over C: Linear up keeps counting steps.
    const auto input =
        write("change.mid", chordFile({{0, cMajor}, {6 * ticksPerQuarter, {60, 65, 69}}}, 2 * bar));
    const auto notes = pitches(notesIn(render(input, "out.mid", {"--algorithm", "linear"})));
    const std::vector<int> expected{60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 65, 69, 60};
    EXPECT_EQ(notes, expected);
}

TEST_F(RenderTest, SameInputsGiveTheSameBytes)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const juce::StringArray options{
        "--set", "velocity_range=30", "--set", "gate_range=40", "--set", "timing_delay=20",
        "--set", "probability=80",    "--key", "12345"};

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
    EXPECT_GT(notesIn(first).size(), 20u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(pngA == pngB);
    EXPECT_NE(juce::ImageFileFormat::loadFrom(path("first.png")).getWidth(), 0);
}

TEST_F(RenderTest, SavedStateReproducesTheRender)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const auto state = path("settings.state");
    const auto direct =
        render(input, "direct.mid",
               {"--spiral", "outin", "--start", "bottom", "--key", "-42", "--set", "speed=1/16", "--set",
                "gate=50", "--set", "velocity_range=20", "--save-state", state.getFullPathName()});
    const auto restored = render(input, "restored.mid", {"--state", state.getFullPathName()});
    const auto plain = render(input, "plain.mid", {});

    juce::MemoryBlock a, b, c;
    ASSERT_TRUE(direct.loadFileAsData(a) && restored.loadFileAsData(b) && plain.loadFileAsData(c));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c) << "the settings must make a difference for this test to mean anything";

    // A state can also be written without rendering, and options given with --state win.
    const auto saved = path("only.state");
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--state", state.getFullPathName()}).exitCode, 0);
    const auto again = render(input, "again.mid", {"--state", saved.getFullPathName()});
    juce::MemoryBlock d;
    ASSERT_TRUE(again.loadFileAsData(d));
    EXPECT_TRUE(a == d);
    const auto overridden =
        render(input, "overridden.mid", {"--state", state.getFullPathName(), "--key", "-41"});
    juce::MemoryBlock e;
    ASSERT_TRUE(overridden.loadFileAsData(e));
    EXPECT_FALSE(a == e);
}

TEST_F(RenderTest, Lv2BundleGivesTheSameFileAsTheVst3)
{
    const juce::File lv2(NOTEWEFT_TEST_LV2_BUNDLE);
    ASSERT_TRUE(lv2.isDirectory());
    // C major, then D minor from the middle of the second bar (no note shared between them).
    const auto input =
        write("change.mid", chordFile({{0, cMajor}, {6 * ticksPerQuarter, {62, 65, 69}}}, 3 * bar));
    const juce::StringArray options{"--spiral", "inout", "--set", "gate=50", "--set", "velocity=90"};
    auto lv2Options = options;
    lv2Options.addArray({"--plugin", lv2.getFullPathName()});

    juce::MemoryBlock vst3Bytes, lv2Bytes;
    ASSERT_TRUE(render(input, "vst3.mid", options).loadFileAsData(vst3Bytes));
    ASSERT_TRUE(render(input, "lv2.mid", lv2Options).loadFileAsData(lv2Bytes));
    EXPECT_EQ(notesIn(path("lv2.mid")).size(), 24u);
    EXPECT_TRUE(vst3Bytes == lv2Bytes);
}

TEST_F(RenderTest, ErrorsGiveOneLineAndWriteNothing)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto notMidi = write("notes.txt", juce::MemoryBlock("C E G", 5));
    juce::MidiFile smpteFile;
    smpteFile.setSmpteTimeFormat(25, 40);
    smpteFile.addTrack(juce::MidiMessageSequence());
    juce::MemoryBlock smpteBytes;
    {
        juce::MemoryOutputStream stream(smpteBytes, false);
        smpteFile.writeTo(stream);
    }
    const auto smpte = write("smpte.mid", smpteBytes);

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
    const std::vector<ErrorCase> cases{
        {{path("missing.mid").getFullPathName(), "-o", out}, "no such file"},
        {{notMidi.getFullPathName(), "-o", out}, "not a Standard MIDI File"},
        {{smpte.getFullPathName(), "-o", out}, "SMPTE"},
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
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        ASSERT_TRUE(output.replaceWithData(previous.getData(), previous.getSize()));
        const auto run = runRender(c.arguments, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.startsWith("noteweft-render: ")) << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;

        juce::MemoryBlock after;
        EXPECT_TRUE(output.loadFileAsData(after) && after == previous) << "the output file was touched";
        EXPECT_FALSE(png.exists());
        EXPECT_FALSE(state.exists());
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 4)
            << "no temporary left";
    }
}

TEST_F(RenderTest, HelpDocumentsEveryOption)
{
    const auto run = runRender({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const auto* option :
         {"--output", "--plugin", "--algorithm", "--direction", "--zigzag", "--restart", "--replace",
          "--spiral", "--start", "--key", "--set", "--state", "--save-state", "--bpm", "--sample-rate",
          "--block-size", "--tail", "--list-parameters", "--png"})
        EXPECT_TRUE(run.output.contains(option)) << option;

    const auto list = runRender({"--list-parameters"});
    EXPECT_EQ(list.exitCode, 0);
    for (const auto* id :
         {"speed", "gate_range", "velocity_range", "timing_advance", "speed_bar", "speed_msec"})
        EXPECT_TRUE(list.output.contains(id)) << id;
}
} // namespace
