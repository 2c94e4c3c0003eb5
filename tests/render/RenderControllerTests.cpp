// Messages other than notes (controllers, pedals, pitch bends, program changes, system
// exclusive) go through noteweft-render complete and at their ticks, or are reported.
#include "MidiRender.h"
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace noteweft
{

namespace
{
/** A message that is not a note and not a meta event, at its tick, as raw bytes. */
struct PlacedMessage
{
    double tick;
    std::vector<juce::uint8> bytes;

    bool operator==(const PlacedMessage& other) const { return tick == other.tick && bytes == other.bytes; }
    bool operator<(const PlacedMessage& other) const
    {
        return tick < other.tick || (tick == other.tick && bytes < other.bytes);
    }
};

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

juce::MidiFile readMidiFile(const juce::MemoryBlock& bytes)
{
    juce::MidiFile file;
    juce::MemoryInputStream stream(bytes, false);
    EXPECT_TRUE(file.readFrom(stream));
    return file;
}

/** C major for two bars under a controller sweep (128 CC1 values, one every 15 ticks, so
    several fall into one block), 64 pitch bends, the sustain pedal down at tick 10 and up at
    tick 1000, a program change and a system-exclusive message. */
juce::MemoryBlock controllerFile()
{
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);
    juce::MidiMessageSequence track;
    for (const int note : cMajor)
    {
        track.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        track.addEvent(juce::MidiMessage::noteOff(1, note), 2 * bar);
    }
    for (int value = 0; value < 128; ++value)
        track.addEvent(juce::MidiMessage::controllerEvent(1, 1, value), 15 * value);
    for (int i = 0; i < 64; ++i)
        track.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + 100 * (i - 32)), 7 + 29 * i);
    track.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 10);
    track.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 1000);
    track.addEvent(juce::MidiMessage::programChange(1, 5), 3);
    const juce::uint8 sysex[] = {0x7d, 0x01, 0x02};
    track.addEvent(juce::MidiMessage::createSysExMessage(sysex, 3), 1234);
    track.sort();
    return standardMidiFile({conductor, track}, ticksPerQuarter);
}
} // namespace

TEST_F(RenderTest, ControllersAndPedalsComeOutCompleteAtTheirTicks)
{
    const auto bytes = controllerFile();
    const auto input = write("controllers.mid", bytes);
    const auto expected = otherMessages(readMidiFile(bytes));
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
        EXPECT_EQ(notes.size(), 16u);
        EXPECT_EQ(otherMessages(written), expected);

        // Nothing to report about messages on the way.
        auto withErrors = arguments;
        withErrors.addArray({input.getFullPathName(), "-o", path("quiet.mid").getFullPathName()});
        const auto run = runRender(withErrors, true);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "");
    }
}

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
    std::set_difference(sent.begin(), sent.end(), received.begin(), received.end(),
                        std::back_inserter(missing));
    ASSERT_GT(missing.size(), 0u) << "JUCE's VST3 hosting moves controllers to the block start";
    EXPECT_TRUE(run.output.startsWith("noteweft-render: " + juce::String(missing.size()) + " of " +
                                      juce::String(sent.size()) + " messages other than notes"))
        << run.output;
    EXPECT_TRUE(run.output.contains("VST3")) << run.output;
    EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
}
} // namespace noteweft
