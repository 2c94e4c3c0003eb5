/*
 * Checks what the plugin processor reports to a host: its name, MIDI flags, a single program
 * called Default, and an input and output bus that both start disabled. It also checks how the
 * host kind is worked out from the executable's name. Finally it checks that processing with
 * either sample width silences the audio and passes the same MIDI. Each test builds its own
 * processor, so the tests share no state, and the processing tests call prepareToPlay before any
 * processBlock.
 */
#include "plugin/HostKind.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace noteweft
{

TEST(ProcessorShell, AnswersToTheHost)
{
    PluginProcessor processor;
    EXPECT_EQ(processor.getName(), "Noteweft");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_TRUE(processor.producesMidi());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // Hosts list the one program in their preset menus; a blank name fails VST3 validation.
    EXPECT_EQ(processor.getProgramName(0), "Default");
    // An index past the single program still gets Default, so a host asking out of range is never
    // shown a blank name.
    EXPECT_EQ(processor.getProgramName(5), "Default");
    EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());
    EXPECT_FALSE(processor.supportsMPE());

    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    // Both buses exist but start disabled; the output still offers stereo as its layout when a
    // host enables it.
    EXPECT_FALSE(processor.getBus(true, 0)->isEnabledByDefault());
    EXPECT_FALSE(processor.getBus(false, 0)->isEnabledByDefault());
    EXPECT_EQ(processor.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST(ProcessorShell, HostKindFromExecutableName)
{
    using Host = juce::PluginHostType;
    // Each case gives the framework's answer, the executable name and the expected kind. Names
    // match regardless of case and anywhere within the name, as the ".exe" and "my-cubase-host"
    // cases show. A framework answer other than unknown is returned unchanged. Not every host is
    // recognised from its name: the "bitwig" case stays unknown.
    const std::tuple<Host::HostType, const char*, Host::HostType> cases[] = {
        {Host::UnknownHost, "reaper", Host::Reaper},
        {Host::UnknownHost, "REAPER64.exe", Host::Reaper},
        {Host::UnknownHost, "Cubase12", Host::SteinbergCubaseGeneric},
        {Host::UnknownHost, "my-cubase-host", Host::SteinbergCubaseGeneric},
        {Host::UnknownHost, "bitwig", Host::UnknownHost},
        {Host::BitwigStudio, "reaper", Host::BitwigStudio}, // the framework's own answer wins
    };
    for (const auto& [framework, name, expected] : cases)
        EXPECT_EQ(hostTypeForExecutable(framework, name), expected) << name;

    // isCubase accepts a specific version as well as the generic kind.
    EXPECT_TRUE(isCubase(Host::SteinbergCubase10_5));
    EXPECT_TRUE(isCubase(Host::SteinbergCubaseGeneric));
    EXPECT_FALSE(isCubase(Host::Reaper));
}

// This executable also runs under a copy named like REAPER: the answer follows its name.
TEST(ProcessorShell, IsMidiEffectOnlyUnderReaper)
{
    const auto executable = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileName();
    PluginProcessor processor;
    // The expected answer is worked out from the running executable's own name with the same
    // case-insensitive test.
    EXPECT_EQ(processor.isMidiEffect(), executable.containsIgnoreCase("reaper")) << executable;
}

namespace
{
// Runs one block with a controller event at sample 3 and a pitch-wheel event at sample 10. It
// returns the buffer processBlock was given, which by then holds the processor's MIDI output.
template <typename Sample>
juce::MidiBuffer runBlock(PluginProcessor& processor, juce::AudioBuffer<Sample>& buffer)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 3);
    midi.addEvent(juce::MidiMessage::pitchWheel(2, 9000), 10);
    processor.processBlock(buffer, midi);
    return midi;
}

// Fills every sample with one value, so a later check can tell whether the processor cleared the
// buffer.
template <typename Sample> void fill(juce::AudioBuffer<Sample>& buffer, Sample value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(channel, i, value);
}
} // namespace

// One processor runs a float block and then a double block; both must come back silent and carry
// the same events at the same sample positions.
TEST(ProcessorShell, BothSampleWidthsClearAudioAndGiveTheSameMidi)
{
    PluginProcessor processor;
    processor.prepareToPlay(48000.0, 256);

    juce::AudioBuffer<float> floats(2, 256);
    fill(floats, 0.5f);
    const auto floatMidi = runBlock(processor, floats);

    juce::AudioBuffer<double> doubles(2, 256);
    fill(doubles, 0.5);
    const auto doubleMidi = runBlock(processor, doubles);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ(floats.getSample(channel, i), 0.0f);
            ASSERT_EQ(doubles.getSample(channel, i), 0.0);
        }

    ASSERT_EQ(floatMidi.getNumEvents(), doubleMidi.getNumEvents());
    // The two buffers are walked in step; the count check above keeps d within the double buffer.
    auto d = doubleMidi.begin();
    for (const auto f : floatMidi)
    {
        const auto other = *d++;
        EXPECT_EQ(f.samplePosition, other.samplePosition);
        EXPECT_EQ(f.getMessage().getDescription(), other.getMessage().getDescription());
    }
}

TEST(ProcessorShell, AlreadyClearBufferIsNotWrittenAndEmptyBufferStillRuns)
{
    PluginProcessor processor;
    processor.prepareToPlay(48000.0, 64);

    // A buffer flagged as clear keeps whatever it holds: the flag says it need not be written.
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    // Writing through the read pointer leaves the buffer's clear flag set, so the processor sees a
    // buffer flagged as clear that still holds 0.25.
    const_cast<float*>(buffer.getReadPointer(0))[5] = 0.25f; // written behind the flag's back
    runBlock(processor, buffer);
    EXPECT_EQ(buffer.getSample(0, 5), 0.25f);

    juce::AudioBuffer<float> noChannels(0, 64);
    // A buffer with no channels must still run, and both input events are still there afterwards.
    const auto midi = runBlock(processor, noChannels);
    EXPECT_EQ(midi.getNumEvents(), 2);
}
} // namespace noteweft
