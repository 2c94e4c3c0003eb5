// noteweft-render on files at the edges of what it can play: lengths beyond a day, tempos so
// fast that the piano roll would be millions of pixels wide, more events at one moment than a
// block carries, headers that count no time, and a standard output that cannot be written.
#include "MidiRender.h"
#include "PluginSettings.h"
#include "RenderPlugin.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace noteweft
{

namespace
{
/** A format 0 Standard MIDI File of one track holding `track` (events with their delta
    times; the end of track is added), with `division` in its header. */
juce::MemoryBlock rawMidiFile(std::uint16_t division, std::vector<std::uint8_t> track)
{
    for (const std::uint8_t byte : {0x00, 0xff, 0x2f, 0x00})
        track.push_back(byte);
    const auto size = static_cast<std::uint32_t>(track.size());
    std::vector<std::uint8_t> bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    bytes.push_back(static_cast<std::uint8_t>(division >> 8));
    bytes.push_back(static_cast<std::uint8_t>(division & 0xff));
    for (const std::uint8_t byte :
         {std::uint8_t('M'), std::uint8_t('T'), std::uint8_t('r'), std::uint8_t('k'),
          std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)})
        bytes.push_back(byte);
    bytes.insert(bytes.end(), track.begin(), track.end());
    return {bytes.data(), bytes.size()};
}

/** A file at 480 ticks per quarter note with the messages at their time stamps, written by
    JUCE. */
juce::MemoryBlock fileOf(const std::vector<juce::MidiMessage>& messages, double endTick)
{
    juce::MidiMessageSequence track;
    for (const auto& message : messages)
        track.addEvent(message, message.getTimeStamp());
    track.addEvent(juce::MidiMessage::endOfTrack(), endTick);
    return standardMidiFile({track}, 480, 0);
}

juce::String oneLine(const Run& run)
{
    return run.output.trimEnd();
}
} // namespace

TEST_F(RenderTest, FilesThatCannotBePlayedAreRefusedWithWhatTheyAre)
{
    // A note held over the longest gap a delta time can state: 77 hours at 120 BPM.
    const std::vector<std::uint8_t> noteOverTheLongestGap{0x00, 0x90, 60,   100, 0xff, 0xff,
                                                          0xff, 0x7f, 0x80, 60,  0};
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String reason;
    };
    const std::vector<Case> cases{
        {"days.mid", rawMidiFile(480, noteOverTheLongestGap),
         "the file plays for 77 h 40 min 20 s; at most 24 hours can be rendered"},
        {"no-ticks.mid", rawMidiFile(0, {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}),
         "the file's header gives 0 ticks per quarter note, so its events have no time; a damaged file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto input = write(c.name, c.bytes);
        const auto output = path("out.mid");
        const auto run = runRender({input.getFullPathName(), "-o", output.getFullPathName()}, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(oneLine(run), "noteweft-render: " + input.getFullPathName() + ": " + c.reason);
        EXPECT_FALSE(output.exists());
    }
}

TEST_F(RenderTest, APianoRollOfMillionsOfQuartersIsSqueezedToTheWidestPicture)
{
    // One tick per quarter note at 1 µs a quarter note: two seconds are two million quarter
    // notes, which at the roll's usual scale would be eight million pixels wide.
    const auto input = write("fast.mid", rawMidiFile(1, {0x00, 0xff, 0x51, 0x03, 0x00, 0x00, 0x01, // tempo
                                                         0xfa, 0x89, 0x00, 0xb0, 0x07, 0x64})); // 2,000,000
    const auto png = path("fast.png");
    const auto run = runRender(
        {input.getFullPathName(), "-o", path("out.mid").getFullPathName(), "--png", png.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom(png);
    EXPECT_EQ(image.getWidth(), 16384);
    EXPECT_TRUE(
        run.output.contains("\n  picture   squeezed to 16384 pixels wide, the widest it is drawn: 0.004 "
                            "pixels a quarter note\n"))
        << run.output;
}

TEST_F(RenderTest, EventsBeyondWhatABlockCarriesAreCountedWithTheirCause)
{
    // 10,000 events at one tick: a block carries 2,048 of them.
    std::vector<juce::MidiMessage> sysex;
    std::vector<juce::MidiMessage> notes;
    for (int i = 0; i < 10000; ++i)
    {
        const std::uint8_t data[]{0x7d, static_cast<std::uint8_t>(i & 0x7f)};
        sysex.push_back(juce::MidiMessage::createSysExMessage(data, 2));
        notes.push_back(juce::MidiMessage::noteOn(1 + i % 16, 24 + i % 80, static_cast<juce::uint8>(90)));
        notes.push_back(juce::MidiMessage::noteOff(1 + i % 16, 24 + i % 80).withTimeStamp(960));
    }
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String report;
    };
    const std::vector<Case> cases{
        {"sysex.mid", fileOf(sysex, 960),
         "noteweft-render: 7952 of 10000 events (notes included) did not fit into their blocks: a block "
         "carries at most 2048 events, and 10000 fell into the block at tick 0"},
        {"notes.mid", fileOf(notes, 960),
         "noteweft-render: 15904 of 20000 events (notes included) did not fit into their blocks: a block "
         "carries at most 2048 events, and 10000 fell into the block at tick 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto input = write(c.name, c.bytes);
        const auto run = runRender({input.getFullPathName(), "-o", path("out.mid").getFullPathName()}, true);
        EXPECT_EQ(run.exitCode, 0);
        // The cause alone: the messages of such a block are not also reported as moved.
        EXPECT_EQ(run.output.upToFirstOccurrenceOf("\n", false, false), c.report);
        EXPECT_FALSE(run.output.contains("messages other than notes")) << run.output;
    }
}

TEST_F(RenderTest, AFailedWriteToStandardOutputFailsTheRun)
{
    const auto input = write("chord.mid", rawMidiFile(480, {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}));
    // Standard output closed (the shell's >&-): the MIDI file of -o -, the help and the summary.
    const std::vector<juce::String> commands{
        "\"$0\" \"$1\" -o - >&-",
        "\"$0\" --help >&-",
        "\"$0\" \"$1\" -o \"$2\" >&-",
    };
    for (const auto& command : commands)
    {
        SCOPED_TRACE(command);
        const auto run = runShell({"sh", "-c", command, NOTEWEFT_RENDER_PROGRAM, input.getFullPathName(),
                                   path("out.mid").getFullPathName()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.endsWith("cannot write standard output: Bad file descriptor\n")) << run.output;
    }
}

TEST(RenderMidi, AnOutputPastTheLimitStopsTheRenderWithItsReason)
{
    // A chord held for about a minute, arpeggiated in eighths: about 500 events out, where 100
    // may be.
    juce::String error;
    const auto input = readRenderInput(
        rawMidiFile(480, {0x00, 0x90, 60, 100, 0x00, 0x90, 64, 100, 0x83, 0xe1, 0x00, 0x80, 60, 0}),
        std::nullopt, error);
    ASSERT_TRUE(input.has_value()) << error;
    auto plugin = RenderPlugin::createBuiltIn();
    PluginSettings::startFromDefaults(*plugin);
    RenderSettings settings;
    settings.maximumEventsOut = 100;
    plugin->prepare(settings.sampleRate, settings.blockSize);

    const auto result = renderMidi(*input, settings, *plugin);
    EXPECT_EQ(result.failure, "the plug-in played more than 100 events in the first 0 h 0 min 12 s; a render "
                              "writes at most 100");
    EXPECT_TRUE(result.midiFile.isEmpty());
}
} // namespace noteweft
