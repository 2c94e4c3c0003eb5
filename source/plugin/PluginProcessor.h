#pragma once

#include "engine/ArpeggiatorEngine.h"
#include "gui/widgets/ValueListener.h"
#include "plugin/ParameterSet.h"
#include "plugin/StandaloneControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

/** The plug-in object the host creates: its identity, its answers to the host, its
    parameters and state, and the arpeggiator engine that handles every block. */
class PluginProcessor final : public juce::AudioProcessor
{
public:
    /** Runs as the Standalone when the Standalone wrapper creates it. */
    PluginProcessor();
    /** Runs as the Standalone, with its own transport and on-screen keys, or as a plug-in. */
    explicit PluginProcessor(bool asStandalone);
    ~PluginProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    ParameterSet& getParameterSet() noexcept { return parameterSet; }

    /** The pattern step now due, or -1: safe on any thread (the editor lights it). */
    int getPatternStepNow() const noexcept { return engine.getPatternStepNow(); }
    ArpeggiatorEngine::LaneSteps getLaneStepsNow() const noexcept { return engine.getLaneStepsNow(); }

    /** What the arpeggiator plays now, its chord and its tempo: safe on any thread (the
        editor's live strip shows them). */
    const LiveActivity& getLiveActivity() const noexcept { return engine.getLiveActivity(); }

    bool runsStandalone() const noexcept { return standalone; }
    /** The Standalone's transport, keys and block count; empty in a plug-in. */
    StandaloneControls standaloneControls() noexcept;

    /** The engine, for reading its state between blocks (audio thread only). */
    const ArpeggiatorEngine& getEngine() const noexcept { return engine; }

private:
    template <typename Sample>
    void processAnyBlock(juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);

    ParameterSet parameterSet;
    const juce::PluginHostType::HostType hostType;
    ArpeggiatorEngine engine;
    const bool standalone;
    OwnTransport ownTransport;
    OnScreenKeys onScreenKeys;
    /** The block's MIDI with the on-screen keys added, reserved ahead of the audio thread. */
    juce::MidiBuffer midiWithKeys;
    std::atomic<std::uint32_t> blocksProcessed{0};
    quillmark::ValueListener algorithmListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
} // namespace noteweft
