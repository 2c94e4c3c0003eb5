#include "HostedPlugin.h"

#include <algorithm>
#include <cmath>

#ifndef NOTEWEFT_VST3_BUNDLE_PATH
#define NOTEWEFT_VST3_BUNDLE_PATH ""
#endif
#ifndef NOTEWEFT_LV2_BUNDLE_PATH
#define NOTEWEFT_LV2_BUNDLE_PATH ""
#endif

namespace testhost
{
namespace
{
// The plug-in's own parameters come first, in this order; the wrapper's extras follow.
const char* const parameterIdsInOrder[] = {"speed",      "gate",           "gate_range",   "probability",
                                           "velocity",   "velocity_range", "timing_delay", "timing_advance",
                                           "speed_type", "speed_bar",      "speed_msec"};

// JUCE's LV2 wrapper keeps the plug-in's state block, in JUCE's base-64 text, as one string
// property of the LV2 state; the host's state block is that state in Turtle.
constexpr const char* lv2StateProperty = "#JuceState>";

struct TextRange
{
    int start = -1;
    int end = -1;
};

TextRange findLv2StateLiteral(const juce::String& turtle)
{
    const int property = turtle.indexOf(lv2StateProperty);
    if (property < 0)
        return {};
    const int open = turtle.indexOfChar(property, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    if (close < 0)
        return {};
    return {open + 1, close};
}
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    if (!state.providesPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying(state.isPlaying);
    info.setIsLooping(state.isLooping);
    info.setTimeInSamples(state.timeInSamples);
    if (state.bpm)
        info.setBpm(*state.bpm);
    if (state.timeSignature)
        info.setTimeSignature(*state.timeSignature);
    if (state.ppqPosition)
        info.setPpqPosition(*state.ppqPosition);
    return info;
}

juce::MidiMessage MidiEvent::toMessage() const
{
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()), static_cast<double>(sample));
}

MidiEvent MidiEvent::noteOn(std::int64_t sample, int note, int velocity, int channel)
{
    return {sample,
            {static_cast<std::uint8_t>(0x90 | ((channel - 1) & 0x0f)), static_cast<std::uint8_t>(note),
             static_cast<std::uint8_t>(velocity)}};
}

MidiEvent MidiEvent::noteOff(std::int64_t sample, int note, int channel)
{
    return {sample,
            {static_cast<std::uint8_t>(0x80 | ((channel - 1) & 0x0f)), static_cast<std::uint8_t>(note), 0}};
}

bool operator==(const MidiEvent& a, const MidiEvent& b)
{
    return a.sample == b.sample && a.bytes == b.bytes;
}

juce::File HostedPlugin::defaultBundle()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("NOTEWEFT_VST3", {});
    return juce::File(fromEnvironment.isNotEmpty() ? fromEnvironment
                                                   : juce::String(NOTEWEFT_VST3_BUNDLE_PATH));
}

juce::File HostedPlugin::defaultLv2Bundle()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("NOTEWEFT_LV2", {});
    return juce::File(fromEnvironment.isNotEmpty() ? fromEnvironment
                                                   : juce::String(NOTEWEFT_LV2_BUNDLE_PATH));
}

std::unique_ptr<HostedPlugin> HostedPlugin::load(const juce::File& bundle)
{
    juce::String error;
    return load(bundle, error);
}

std::unique_ptr<HostedPlugin> HostedPlugin::load(const juce::File& bundle, juce::String& error)
{
    std::unique_ptr<HostedPlugin> host(new HostedPlugin());
    host->formats = std::make_unique<juce::AudioPluginFormatManager>();
    host->formats->addDefaultFormats();

    const auto wantedFormat = bundle.hasFileExtension("lv2") ? juce::String("LV2") : juce::String("VST3");
    juce::AudioPluginFormat* format = nullptr;
    for (int i = 0; i < host->formats->getNumFormats(); ++i)
        if (host->formats->getFormat(i)->getName() == wantedFormat)
            format = host->formats->getFormat(i);

    if (format == nullptr)
    {
        error = "this host cannot load " + wantedFormat + " plug-ins";
        return nullptr;
    }
    if (!bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    host->pluginDescription = *found.getFirst();
    host->instance = format->createInstanceFromDescription(host->pluginDescription, host->sampleRate,
                                                           host->maximumBlockSize, error);
    if (host->instance == nullptr)
    {
        if (error.isEmpty())
            error = "the plug-in could not be created";
        return nullptr;
    }
    host->instance->setPlayHead(&host->playHead);
    return host;
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
}

void HostedPlugin::prepare(double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = std::max(1, newMaximumBlockSize);
    instance->setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
    instance->prepareToPlay(sampleRate, maximumBlockSize);
    const int channels =
        std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    floatBuffer.setSize(channels, maximumBlockSize);
    doubleBuffer.setSize(channels, maximumBlockSize);
    midi.ensureSize(4096);
}

void HostedPlugin::release()
{
    instance->releaseResources();
}

void HostedPlugin::usePlayHead(bool shouldUse)
{
    instance->setPlayHead(shouldUse ? &playHead : nullptr);
}

std::vector<MidiEvent> HostedPlugin::processBlock(int numSamples, const std::vector<MidiEvent>& input)
{
    midi.clear();
    for (const auto& event : input)
        midi.addEvent(event.bytes.data(), static_cast<int>(event.bytes.size()),
                      static_cast<int>(event.sample));

    processBlock(numSamples, midi);

    std::vector<MidiEvent> output;
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        output.push_back(
            {metadata.samplePosition, std::vector<std::uint8_t>(data, data + metadata.numBytes)});
    }
    return output;
}

void HostedPlugin::processBlock(int numSamples, juce::MidiBuffer& blockMidi)
{
    const int channels = floatBuffer.getNumChannels();
    if (useDoublePrecision)
    {
        doubleBuffer.setSize(channels, numSamples, false, false, true);
        instance->processBlock(doubleBuffer, blockMidi);
    }
    else
    {
        floatBuffer.setSize(channels, numSamples, false, false, true);
        instance->processBlock(floatBuffer, blockMidi);
    }
}

juce::AudioProcessorParameter* HostedPlugin::findParameter(const juce::String& id) const
{
    const auto& parameters = instance->getParameters();
    for (int i = 0; i < static_cast<int>(std::size(parameterIdsInOrder)); ++i)
        if (id == parameterIdsInOrder[i] && i < parameters.size())
            return parameters[i];
    return nullptr;
}

void HostedPlugin::setParameterNormalised(const juce::String& id, float normalisedValue)
{
    if (auto* parameter = findParameter(id))
        parameter->setValueNotifyingHost(normalisedValue);
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    return state;
}

void HostedPlugin::setState(const juce::MemoryBlock& state)
{
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

juce::MemoryBlock HostedPlugin::getPluginState()
{
    const auto hostState = getState();
    juce::MemoryBlock pluginState;
    if (pluginDescription.pluginFormatName == "LV2")
    {
        const auto turtle = hostState.toString();
        const auto literal = findLv2StateLiteral(turtle);
        if (literal.start >= 0)
            pluginState.fromBase64Encoding(turtle.substring(literal.start, literal.end));
        return pluginState;
    }
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(),
                                                                static_cast<int>(hostState.getSize())))
        if (const auto* component = xml->getChildByName("IComponent"))
            pluginState.fromBase64Encoding(component->getAllSubText());
    return pluginState;
}

void HostedPlugin::setPluginState(const juce::MemoryBlock& pluginState)
{
    if (pluginDescription.pluginFormatName == "LV2")
    {
        // The plug-in's block goes into the state property of the instance's own LV2 state.
        const auto turtle = getState().toString();
        const auto literal = findLv2StateLiteral(turtle);
        if (literal.start < 0)
            return;
        const auto updated =
            turtle.replaceSection(literal.start, literal.end - literal.start, pluginState.toBase64Encoding());
        setState(juce::MemoryBlock(updated.toRawUTF8(), updated.getNumBytesAsUTF8()));
        return;
    }
    if (pluginDescription.pluginFormatName != "VST3")
    {
        instance->setStateInformation(pluginState.getData(), static_cast<int>(pluginState.getSize()));
        return;
    }
    juce::XmlElement hostState("VST3PluginState");
    hostState.createNewChildElement("IComponent")->addTextElement(pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(hostState, block);
    setState(block);
}

double ppqAt(const Passage& passage, std::int64_t samples)
{
    const double quarterNotesPerSecond = passage.bpm / 60.0 * 4.0 / passage.denominator;
    return passage.startPpq + static_cast<double>(samples) / passage.sampleRate * quarterNotesPerSecond;
}

std::vector<MidiEvent> play(HostedPlugin& host, const Passage& passage, int blockSize)
{
    std::vector<MidiEvent> output;
    auto input = passage.input;
    std::stable_sort(input.begin(), input.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.sample < b.sample; });

    auto& transport = host.playHead.state;
    transport.providesPosition = true;
    transport.isPlaying = passage.playing;
    transport.bpm = passage.bpm;
    transport.timeSignature = juce::AudioPlayHead::TimeSignature{passage.numerator, passage.denominator};

    std::size_t nextInput = 0;
    for (std::int64_t start = 0; start < passage.lengthInSamples; start += blockSize)
    {
        const int length =
            static_cast<int>(std::min<std::int64_t>(blockSize, passage.lengthInSamples - start));
        transport.timeInSamples = start;
        transport.ppqPosition = passage.playing ? std::optional<double>(ppqAt(passage, start))
                                                : std::optional<double>(passage.startPpq);

        std::vector<MidiEvent> blockInput;
        while (nextInput < input.size() && input[nextInput].sample < start + length)
        {
            auto event = input[nextInput++];
            event.sample = std::max<std::int64_t>(0, event.sample - start);
            blockInput.push_back(std::move(event));
        }

        for (auto& event : host.processBlock(length, blockInput))
        {
            event.sample += start;
            output.push_back(std::move(event));
        }
    }
    return output;
}
} // namespace testhost
