// The least a MIDI plug-in does: it clears the audio and leaves the MIDI buffer as it came.
// Built with the same JUCE and the same bus layout as Noteweft, so that the wrapper benchmark
// compares the arpeggiator against the cost of the VST3 round trip alone.

#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

namespace
{
class PassThroughProcessor final : public juce::AudioProcessor
{
public:
    PassThroughProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), false)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), false))
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) override { buffer.clear(); }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};
} // namespace
} // namespace noteweft

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new noteweft::PassThroughProcessor();
}
