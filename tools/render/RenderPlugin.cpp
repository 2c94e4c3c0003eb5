/*
 * Implements the two kinds of RenderPlugin and the three factories that create them. BuiltInPlugin
 * owns a PluginProcessor, its play head and an audio buffer; each block it copies the transport
 * into the play head, resizes and clears the buffer, and hands the caller's MIDI buffer straight
 * to the processor. BundlePlugin forwards every call to a testhost::HostedPlugin held by
 * reference, owning it only when loadBundle created it. prepare must run before processBlock,
 * since the built-in buffer gets its channel count and size there.
 */
#include "RenderPlugin.h"

#include "plugin/PluginProcessor.h"

namespace noteweft
{

namespace
{
/** Noteweft's processor, run by this program as a host runs it: prepared, given a play head,
    and handed each block's MIDI buffer exactly as the render built it. */
class BuiltInPlugin final : public RenderPlugin
{
public:
    // The play head is attached once; each processBlock only updates its state.
    BuiltInPlugin() { processor.setPlayHead(&playHead); }

    ~BuiltInPlugin() override
    {
        // The play head member is destroyed before the processor, so the processor's pointer to it
        // is cleared here rather than left dangling.
        processor.releaseResources();
        processor.setPlayHead(nullptr);
    }

    juce::String nameAndVersion() const override
    {
        // JucePlugin_VersionString comes from the build settings, so this is the version this
        // program was built with, not one read at run time.
        return processor.getName() + " " + JucePlugin_VersionString;
    }
    juce::String wayName() const override { return "built in"; }
    juce::String origin() const override { return {}; }
    juce::String messageLimitation() const override { return {}; }

    juce::AudioProcessorParameter* findParameter(const juce::String& id) override
    {
        // Parameters without an ID are skipped; the first match wins.
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
                if (withId->paramID == id)
                    return parameter;
        return nullptr;
    }

    juce::MemoryBlock getPluginState() override
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        return state;
    }

    void setPluginState(const juce::MemoryBlock& state) override
    {
        // setStateInformation takes an int size, hence the narrowing.
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    void setNonRealtime(bool isNonRealtime) override { processor.setNonRealtime(isNonRealtime); }

    void prepare(double sampleRate, int maximumBlockSize) override
    {
        // The rate and block size are set before prepareToPlay so the processor's getters report
        // them during it.
        processor.setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
        processor.prepareToPlay(sampleRate, maximumBlockSize);
        // At least one channel, even for a processor with no audio buses: 0 in and 0 out gives 1.
        const int channels =
            std::max({1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()});
        buffer.setSize(channels, maximumBlockSize);
    }

    void processBlock(const testhost::TransportState& transport, int numSamples,
                      juce::MidiBuffer& midi) override
    {
        playHead.state = transport;
        // Keeps the allocation made in prepare, so numSamples must not exceed the maximum block
        // size given there.
        buffer.setSize(buffer.getNumChannels(), numSamples, false, false, true);
        // Each block starts from silence instead of the previous block's output.
        buffer.clear();
        processor.processBlock(buffer, midi);
    }

private:
    PluginProcessor processor;
    testhost::ScriptedPlayHead playHead;
    juce::AudioBuffer<float> buffer;
};

/** A bundle loaded through JUCE's plug-in hosting. */
class BundlePlugin final : public RenderPlugin
{
public:
    // host is always used; ownedHost is null when the caller keeps the plug-in (wrapHosted).
    BundlePlugin(testhost::HostedPlugin& hostToUse, std::unique_ptr<testhost::HostedPlugin> owned,
                 juce::String bundlePath)
        : host(hostToUse), ownedHost(std::move(owned)), path(std::move(bundlePath))
    {
    }

    juce::String nameAndVersion() const override
    {
        return host.description().name + " " + host.description().version;
    }
    juce::String wayName() const override { return host.description().pluginFormatName; }
    juce::String origin() const override { return path; }

    juce::String messageLimitation() const override
    {
        // Only VST3 reports a limitation; LV2 returns nothing.
        if (host.description().pluginFormatName == "VST3")
            return "JUCE's VST3 hosting hands MIDI controllers, pitch bend and channel pressure to the "
                   "plug-in as parameter changes at the start of a block, the last one of a block "
                   "winning";
        return {};
    }

    juce::AudioProcessorParameter* findParameter(const juce::String& id) override
    {
        return host.findParameter(id);
    }

    juce::MemoryBlock getPluginState() override { return host.getPluginState(); }
    void setPluginState(const juce::MemoryBlock& state) override { host.setPluginState(state); }
    void setNonRealtime(bool isNonRealtime) override { host.plugin().setNonRealtime(isNonRealtime); }
    void prepare(double sampleRate, int maximumBlockSize) override
    {
        host.prepare(sampleRate, maximumBlockSize);
    }

    void processBlock(const testhost::TransportState& transport, int numSamples,
                      juce::MidiBuffer& midi) override
    {
        host.playHead.state = transport;
        host.processBlock(numSamples, midi);
    }

private:
    testhost::HostedPlugin& host;
    std::unique_ptr<testhost::HostedPlugin> ownedHost;
    juce::String path;
};
} // namespace

std::unique_ptr<RenderPlugin> RenderPlugin::createBuiltIn()
{
    return std::make_unique<BuiltInPlugin>();
}

std::unique_ptr<RenderPlugin> RenderPlugin::loadBundle(const juce::File& bundle, juce::String& error)
{
    auto host = testhost::HostedPlugin::load(bundle, error);
    if (host == nullptr)
        return nullptr;
    // The reference is taken before the move, since the order in which the constructor's arguments
    // are evaluated is unspecified.
    auto& reference = *host;
    return std::make_unique<BundlePlugin>(reference, std::move(host), bundle.getFullPathName());
}

std::unique_ptr<RenderPlugin> RenderPlugin::wrapHosted(testhost::HostedPlugin& host)
{
    return std::make_unique<BundlePlugin>(host, nullptr, host.description().fileOrIdentifier);
}
} // namespace noteweft
