#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class ParameterSet;

/** The arpeggiator's per-block routine and the state it keeps between blocks. Runs on the
    audio thread; prepare and release are called while no block is processed. */
class ArpeggiatorEngine
{
public:
    ArpeggiatorEngine(ParameterSet& parameters, juce::PluginHostType::HostType hostType);

    void prepare(double sampleRate, int maximumBlockSize);
    void release();

    /** Replaces the buffer's content with the messages that pass through and adds the
        arpeggiator's own. */
    void processMidi(int numSamples, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead);

    /** Asks the next block to make the current algorithm match the "algorithm" setting.
        Safe on any thread. */
    void requestAlgorithmSelection() noexcept { algorithmChangePending.store(true); }

private:
    ParameterSet& parameters;
    juce::PluginHostType::HostType hostType;
    double sampleRate = 44100.0;
    std::atomic<bool> algorithmChangePending{false};
};
