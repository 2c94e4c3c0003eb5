// Saved states in noteweft-render: a state reproduces the render, states the plug-in refuses
// are errors, and older documents keep their meaning.
#include "NestedDocument.h"
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace noteweft
{

// Passes options and --save-state in the same run that renders, so the state records exactly the
// settings that produced direct.mid.
TEST_F(RenderTest, SavedStateReproducesTheRender)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const auto state = path("settings.state");
    const auto direct =
        render(input, "direct.mid",
               {"--spiral", "outin", "--start", "bottom", "--key", "-42", "--set", "speed=1/16", "--set",
                "gate=50", "--set", "velocity_range=20", "--save-state", state.getFullPathName()});
    const auto restored = render(input, "restored.mid", {"--state", state.getFullPathName()});
    // Default settings give the control render that the state must differ from.
    const auto plain = render(input, "plain.mid", {});

    juce::MemoryBlock a, b, c;
    ASSERT_TRUE(direct.loadFileAsData(a) && restored.loadFileAsData(b) && plain.loadFileAsData(c));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c) << "the settings must make a difference for this test to mean anything";

    // A state can also be written without rendering, and options given with --state win.
    const auto saved = path("only.state");
    // No input file is given, so this run only copies the loaded state into a new file without
    // rendering.
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--state", state.getFullPathName()}).exitCode, 0);
    const auto again = render(input, "again.mid", {"--state", saved.getFullPathName()});
    juce::MemoryBlock d;
    ASSERT_TRUE(again.loadFileAsData(d));
    EXPECT_TRUE(a == d);
    // --key -41 given after --state replaces the state's -42, and the bytes change.
    const auto overridden =
        render(input, "overridden.mid", {"--state", state.getFullPathName(), "--key", "-41"});
    juce::MemoryBlock e;
    ASSERT_TRUE(overridden.loadFileAsData(e));
    EXPECT_FALSE(a == e);
}

TEST_F(RenderTest, AStateThePluginRefusesIsAnError)
{
    // A single C major chord for one bar, enough for the render to run.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto saved = path("saved.state");
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--algorithm", "linear", "--key", "5"}).exitCode,
        0);
    // These checks make sure every replace below finds its target.
    const auto document = documentInState(saved);
    ASSERT_TRUE(document.contains("version=\"2\"") && document.contains("algorithm=\"3\"") &&
                document.contains("<PARAM id=\"gate\" value=\"100.0\"/>"))
        << document;

    struct RefusedCase
    {
        const char* name;
        juce::String document;
        const char* message;
    };
    // Each case edits one thing in a state that is otherwise accepted, and pairs it with the text
    // expected in the error.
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
        // Guards against an edit that matched nothing, which would leave a valid state and a
        // misleading pass.
        ASSERT_NE(c.document, document);
        // stateBlock packs the text into the bytes a state file holds.
        const auto state = write("case.state", stateBlock(c.document));
        const auto run = runRender(
            {input.getFullPathName(), "-o", output.getFullPathName(), "--state", state.getFullPathName()},
            true);
        EXPECT_EQ(run.exitCode, 1);
        // The error must start with the program's name.
        EXPECT_TRUE(run.output.startsWith("noteweft-render: ") && run.output.contains(c.message))
            << run.output;
        // After trimming the trailing newline, the error must be a single line.
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
        // A refused state must leave no output file behind.
        EXPECT_FALSE(output.exists());
    }

    // The same document as it was is taken.
    const auto state = write("case.state", stateBlock(document));
    // The unedited document is accepted, so each refusal above comes from its edit alone.
    EXPECT_EQ(runRender({input.getFullPathName(), "-o", output.getFullPathName(), "--state",
                         state.getFullPathName()})
                  .exitCode,
              0);
}

TEST_F(RenderTest, AnOlderAlgorithmNumberInAStateKeepsItsMeaningUnderALinearOption)
{
    // The state's algorithm 1 is the older "Linear up": it is converted when the state is
    // read, so a Linear option given on top (which names Linear, 3) plays it ascending and
    // without the zigzag the document's Linear child still holds.
    const auto xml = juce::String(R"(<Vorda-Preset version="2" key="5" algorithm="1">)") +
                     R"(<LinearParameters direction="1" zigzag="1" restart="0"/></Vorda-Preset>)";
    juce::MemoryBlock block;
    // Wraps the XML in JUCE's binary state format, the bytes --state reads.
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), block);
    const auto state = write("older.state", block);
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));

    // --restart is the Linear option given on top of the state.
    const auto notes =
        pitches(notesIn(render(input, "out.mid", {"--state", state.getFullPathName(), "--restart"})));
    ASSERT_GE(notes.size(), 6u);
    // The first six notes must climb the chord twice with no turn down, so the document's
    // zigzag="1" did not take effect.
    EXPECT_EQ(std::vector<int>(notes.begin(), notes.begin() + 6), (std::vector<int>{60, 64, 67, 60, 64, 67}));
}

TEST_F(RenderTest, AStateWithoutAKeyPlaysWithTheKeyZero)
{
    // The older unversioned document: Random order, gate 50, and no key.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, 4 * bar));
    // The unversioned root with algorithm 0 and no key attribute.
    const auto state =
        write("older.state", stateBlock("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<VORDA-PARAMETERS algorithm=\"0\">"
                                        "<PARAM id=\"gate\" value=\"50.0\"/></VORDA-PARAMETERS>"));
    juce::MemoryBlock first, second, withKeyZero;
    // Two renders from the same state must match, so a missing key does not yield a varying seed.
    ASSERT_TRUE(render(input, "first.mid", {"--state", state.getFullPathName()}).loadFileAsData(first));
    ASSERT_TRUE(render(input, "second.mid", {"--state", state.getFullPathName()}).loadFileAsData(second));
    // The explicit equivalent of the state, with key 0.
    ASSERT_TRUE(render(input, "zero.mid", {"--algorithm", "random", "--set", "gate=50", "--key", "0"})
                    .loadFileAsData(withKeyZero));
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == withKeyZero);
    const auto notes = notesIn(path("first.mid"));
    ASSERT_EQ(notes.size(), 32u);
    // Gate 50 plays each eighth for half its length.
    EXPECT_EQ(notes.front().length, eighth / 2.0) << "the state's gate was taken";
}

// A stored order number that names no order was taken from a preset and played nothing,
// refused from a state, and written by --save-state in a state that --state then refused.
// Every route takes it, plays the default order (Random) and keeps the number.
TEST_F(RenderTest, AnOrderNumberThatNamesNoOrderPlaysRandomOnEveryRoute)
{
    // The reference render uses Random with key 5, the same settings the edited states keep.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto random = notesIn(render(input, "random.mid", {"--algorithm", "random", "--key", "5"}));
    ASSERT_FALSE(random.empty());
    const auto saved = path("saved.state");
    ASSERT_EQ(
        runRender({"--save-state", saved.getFullPathName(), "--algorithm", "random", "--key", "5"}).exitCode,
        0);
    // Saved with Random, so algorithm="0" is the attribute the loop rewrites.
    const auto document = documentInState(saved);
    ASSERT_TRUE(document.contains("algorithm=\"0\"")) << document;

    // One number above the known orders and one negative number.
    for (const auto* number : {"99", "-7"})
    {
        SCOPED_TRACE(number);
        const auto stored = document.replace("algorithm=\"0\"", juce::String("algorithm=\"") + number + "\"");
        const auto state = write("unknown.state", stateBlock(stored));
        // The preset file is the raw XML text, while the state is packed by stateBlock, so both
        // loading routes are covered.
        const auto preset =
            write("unknown.noteweft", juce::MemoryBlock(stored.toRawUTF8(), stored.getNumBytesAsUTF8()));
        EXPECT_EQ(pitches(notesIn(render(input, "state.mid", {"--state", state.getFullPathName()}))),
                  pitches(random));
        EXPECT_EQ(pitches(notesIn(render(input, "preset.mid", {"--preset", preset.getFullPathName()}))),
                  pitches(random));

        // Saved back with its number, and taken again.
        const auto resaved = path("resaved.state");
        // A state only, with no input file, to check that saving writes the number back unchanged.
        ASSERT_EQ(runRender({"--state", state.getFullPathName(), "--save-state", resaved.getFullPathName()})
                      .exitCode,
                  0);
        EXPECT_TRUE(documentInState(resaved).contains(juce::String("algorithm=\"") + number + "\""));
        EXPECT_EQ(pitches(notesIn(render(input, "resaved.mid", {"--state", resaved.getFullPathName()}))),
                  pitches(random));
    }
}
} // namespace noteweft
