#include "ArpeggiatorEngine.h"

#include "ParameterSet.h"

ArpeggiatorEngine::ArpeggiatorEngine(ParameterSet& parameterSet, juce::PluginHostType::HostType host)
    : parameters(parameterSet), hostType(host)
{
}

void ArpeggiatorEngine::prepare(double newSampleRate, int)
{
    sampleRate = newSampleRate;
    algorithmChangePending.store(true);
}

void ArpeggiatorEngine::release() {}

void ArpeggiatorEngine::processMidi(int, juce::MidiBuffer&, juce::AudioPlayHead*)
{
    // The block's MIDI passes through unchanged until the arpeggiator is in place.
}
