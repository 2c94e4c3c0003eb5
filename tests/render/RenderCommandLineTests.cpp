// noteweft-render's command line: errors give one line and write nothing, the help and the
// manual page name every option, and options are read in the order given.
#include "MidiRender.h"
#include "RenderFiles.h"
#include "RenderOptions.h"
#include "RenderRun.h"
#include "plugin/HostParameters.h"
#include "plugin/SettingList.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace noteweft
{

namespace
{
/** Whether `text` names the option as a word of its own ("-o" is not in "--output"). */
bool namesOption(const juce::String& text, const juce::String& option)
{
    // A character that can continue an option name: letters, digits and the hyphen. A match that
    // touches one of these on either side is part of a longer word, so "-o" inside "--output" or
    // "-output" does not count.
    auto partOfName = [](juce::juce_wchar c)
    { return juce::CharacterFunctions::isLetterOrDigit(c) || c == '-'; };
    // Every occurrence is tried, not only the first, since the first may sit inside a longer
    // option. Searching "-o" in "--output, -o": the hit at 1 follows a '-' and is refused; the
    // next search, from 2, finds 10, which follows a space and ends the text, so the function
    // returns true.
    for (int at = text.indexOf(option); at >= 0; at = text.indexOf(at + 1, option))
    {
        // One past the last character of the match; the ends of the text count as word boundaries
        // on both sides.
        const int end = at + option.length();
        if ((at == 0 || !partOfName(text[at - 1])) && (end >= text.length() || !partOfName(text[end])))
            return true;
    }
    // No occurrence stood alone, or there was none at all.
    return false;
}
} // namespace

// Each bad command line must fail with exit code 1 and a single line that starts with the
// program's name. It must also leave the existing output file unchanged, create neither the PNG
// nor the state file, and leave no extra entry in the test folder.
TEST_F(RenderTest, ErrorsGiveOneLineAndWriteNothing)
{
    // A valid input, so the cases after the first four fail on their options rather than on the
    // file.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto notMidi = write("notes.txt", juce::MemoryBlock("C E G", 5));
    juce::MidiFile smpteFile;
    // A file timed in SMPTE frames (25 a second, 40 subdivisions) instead of ticks per quarter
    // note, which the tool must refuse.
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
    // The third argument makes this a format 2 file: two independent songs, which cannot be
    // rendered as one piece.
    const auto formatTwo = write("songs.mid", standardMidiFile({song, song}, ticksPerQuarter, 2));

    // None of these three files exists before the loop; the PNG and the state must still not exist
    // after each case.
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
    // Each case pairs arguments with a fragment of the expected message. The last one names a PNG
    // and a state to save before an out-of-range value, so neither may be written once the later
    // argument fails.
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
        {{in, "-o", out, "--set", HostParameters::gate.id}, "--set needs ID=VALUE"},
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

    // Known contents for the output: after each run they must still be the same bytes.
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

// The help must name each option listed here. It must also show everything the setting list hands
// the tool: each setting's option (and its negated form for a flag) and each choice name in lower
// case. The parameter list must show every host parameter ID, and the help must state how many
// there are.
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

    const auto list = runRender({"--list-parameters"});
    EXPECT_EQ(list.exitCode, 0);

    // What the setting list gives the tool shows in the help, the parameter list and the
    // hand-written manual page.
    const auto manual =
        juce::File(NOTEWEFT_RENDER_MAN_PAGE).loadFileAsString().replace("\\-", "-").replace("\\fR", "");
    for (const auto& settingOption : settingOptions())
    {
        const auto* setting = settingOption.setting;
        const char* option = settingOption.name;
        EXPECT_TRUE(run.output.contains(option)) << option;
        EXPECT_TRUE(manual.contains(option)) << option << " is not in the manual page";
        // A flag has a negated form, which the help must show as well.
        if (setting->kind == StoredKind::flag)
        {
            EXPECT_TRUE(run.output.contains(negatedOption(option))) << option;
        }
        for (const auto& choice : setting->choices)
            EXPECT_TRUE(run.output.contains(juce::String(choice.name).toLowerCase())) << choice.name;
    }
    // The ID is followed by a space, so an ID that is a prefix of a longer one ("speed" of
    // "speed_type") is not found only inside it.
    for (const auto& parameter : hostParameterList())
        EXPECT_TRUE(list.output.contains(juce::String(parameter.id) + " ")) << parameter.id;
    // The help quotes the number of host parameters, and that number must match the list.
    EXPECT_TRUE(run.output.contains("one of the " + juce::String(int(hostParameterList().size())) +
                                    " parameter IDs"));
}

// Unlike the plain contains() checks, every declared name must appear as a word of its own, so a
// short option is not counted when it only occurs inside a long one.
TEST_F(RenderTest, HelpAndManualPageNameEveryDeclaredOption)
{
    // A spot check that the declared names include short forms, negated flags and the help
    // options, so an empty or partial list cannot pass the loop below trivially.
    const auto names = renderOptionNames();
    for (const auto* expected : {"-o", "--output", "--zigzag", "--no-zigzag", "--set", "-h", "--help"})
        EXPECT_TRUE(names.contains(expected)) << expected;

    const auto help = runRender({"--help"}).output;
    auto manual = juce::File(NOTEWEFT_RENDER_MAN_PAGE).loadFileAsString().replace("\\-", "-");
    // All four roff font escapes are removed, so bold or italic markup next to an option does not
    // join it to its neighbours.
    for (const auto* font : {"\\fB", "\\fI", "\\fR", "\\fP"})
        manual = manual.replace(font, "");
    for (const auto& name : names)
    {
        EXPECT_TRUE(namesOption(help, name)) << name << " is not in the help";
        EXPECT_TRUE(namesOption(manual, name)) << name << " is not in the manual page";
    }
}

// Checks how option values are read and that an option given twice keeps its last value. Then,
// among several mistakes, only the first one in argument order is reported, word for word and
// spelled as it was typed; no case may write the output.
TEST_F(RenderTest, OptionsAreReadInTheOrderGiven)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const juce::String in = input.getFullPathName();
    const juce::String out = path("out.mid").getFullPathName();

    // Values after "=" or as the next argument, in any case, negative ones too; the last of
    // an option given twice counts.
    const auto state = path("read.state").getFullPathName();
    // "--direction up" is overridden by "--direction=down", and "--zigzag" by "--no-zigzag";
    // "LINEAR" shows that values are read regardless of case. Only a state is saved, so no input
    // file is needed.
    const auto saved = runRender({"--save-state", state, "--key=-5", "--algorithm=LINEAR", "--direction",
                                  "up", "--direction=down", "--zigzag", "--no-zigzag", "--restart"});
    EXPECT_EQ(saved.exitCode, 0);
    // The key is echoed in decimal and again as an unsigned 64-bit hexadecimal value.
    EXPECT_TRUE(
        saved.output.startsWith("Saved the state (Linear, direction down, zigzag off, restart on, order "
                                "pitch; key -5 (0xfffffffffffffffb))"))
        << saved.output;
    // "-5" given as the next argument must be taken as the key's value, not as an option.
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
    // Each message must match in full, including the "(see --help)" hint where one is expected.
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        const auto run = runRender(arguments, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output.trimEnd(), "noteweft-render: " + message);
    }
    // None of the failing runs may have written the output.
    EXPECT_FALSE(path("out.mid").exists());
}
} // namespace noteweft
