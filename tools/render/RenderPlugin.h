#pragma once

#include "HostedPlugin.h"
#include "MidiRender.h"

#include <memory>

namespace noteweft
{

/** The plug-in a render plays through, and the ways to reach its parameters and its state.
    It is either Noteweft's processor built into this program, which receives every MIDI
    message of a block at its own sample, or a bundle loaded through JUCE's plug-in hosting as
    a DAW loads it. */
class RenderPlugin : public BlockProcessor
{
public:
    /** Noteweft's processor, created in this process. */
    static std::unique_ptr<RenderPlugin> createBuiltIn();

    /** A VST3 or LV2 bundle; on failure returns nothing and fills `error`. */
    static std::unique_ptr<RenderPlugin> loadBundle(const juce::File& bundle, juce::String& error);

    /** A bundle that someone else loaded and keeps (the plug-in must outlive this object). */
    static std::unique_ptr<RenderPlugin> wrapHosted(testhost::HostedPlugin& host);

    /** The plug-in's name and version. */
    virtual juce::String nameAndVersion() const = 0;

    /** How the plug-in is run: "built in", "VST3" or "LV2". */
    virtual juce::String wayName() const = 0;

    /** Where the plug-in came from: a bundle's path, or nothing for the built-in one. */
    virtual juce::String origin() const = 0;

    /** Why messages other than notes may not arrive at their own sample this way, or nothing
        when they all do. */
    virtual juce::String messageLimitation() const = 0;

    /** The plug-in's own parameter with this ID (not a host's extras), or nothing. */
    virtual juce::AudioProcessorParameter* findParameter(const juce::String& id) = 0;

    /** The plug-in's own state block, as getStateInformation gives it. */
    virtual juce::MemoryBlock getPluginState() = 0;
    virtual void setPluginState(const juce::MemoryBlock& state) = 0;

    virtual void setNonRealtime(bool isNonRealtime) = 0;
    virtual void prepare(double sampleRate, int maximumBlockSize) = 0;
};
} // namespace noteweft
