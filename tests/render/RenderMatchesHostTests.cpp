// noteweft-render hands the plug-in the events of the file exactly as a host playing the file
// would: the notes of a render are the notes the same events give through the plug-in host.
#include "HostedPlugin.h"
#include "MidiRender.h"
#include "PluginSettings.h"
#include "RenderPlugin.h"
#include "RenderRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace noteweft
{

TEST_F(RenderTest, AKeyStruckAgainBeforeItsNoteOffPlaysAsThroughAHost)
{
    // C4 struck at tick 0, struck again at the first quarter note with no note-off between (a
    // common recording), released once at the second: one press is still down, so the key
    // sounds to the end of the file, as it does in a host that plays these events.
    constexpr int ticksPerQuarter = 480;
    constexpr int endTick = 4 * ticksPerQuarter;
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    track.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), ticksPerQuarter);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 2 * ticksPerQuarter);
    track.addEvent(juce::MidiMessage::endOfTrack(), endTick);
    const auto input = write("restruck.mid", standardMidiFile({track}, ticksPerQuarter, 0));

    // Without a tail the transport stops one sample after the file's end.
    std::vector<double> renderedStarts;
    for (const auto& note : notesIn(render(input, "rendered.mid", {"--tail", "0"})))
        renderedStarts.push_back(note.tick);

    // The same events through the VST3 in the plug-in host, at 120 BPM (the file states no
    // tempo) and 48 kHz: 50 samples a tick.
    constexpr std::int64_t samplesPerTick = 50;
    auto host = testhost::HostedPlugin::load(juce::File(NOTEWEFT_TEST_VST3_BUNDLE));
    ASSERT_NE(host, nullptr);
    PluginSettings::startFromDefaults(*RenderPlugin::wrapHosted(*host));
    host->prepare(48000.0, 512);
    testhost::Passage passage;
    passage.bpm = 120.0;
    passage.lengthInSamples = endTick * samplesPerTick + 1;
    passage.input = {testhost::MidiEvent::noteOn(0, 60),
                     testhost::MidiEvent::noteOn(ticksPerQuarter * samplesPerTick, 60),
                     testhost::MidiEvent::noteOff(2 * ticksPerQuarter * samplesPerTick, 60)};
    std::vector<double> hostStarts;
    for (const auto& event : testhost::play(*host, passage, 512))
        if (event.isNoteOn())
            hostStarts.push_back(static_cast<double>(event.sample / samplesPerTick));

    EXPECT_EQ(hostStarts.size(), 8u) << "eighths over the four quarter notes";
    EXPECT_EQ(renderedStarts, hostStarts);
}
} // namespace noteweft
