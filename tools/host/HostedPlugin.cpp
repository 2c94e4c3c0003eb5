#include "HostedPlugin.h"

#include "plugin/HostParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace noteweft
{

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
// JUCE's LV2 wrapper keeps the plug-in's state block, in JUCE's base-64 text, as one string
// property of the LV2 state; the host's state block is that state in Turtle.
constexpr const char* lv2StateProperty = ":StateString>";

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

/** JUCE's LV2 format loads the plug-ins of the standard folders when it is created, and of
    two bundles with the same URI the first one loaded wins. So that a given bundle is loaded
    and not a copy of it installed in the user's ~/.lv2, the format is created while HOME
    names an empty folder; the bundle's own folder is searched afterwards. */
std::unique_ptr<juce::AudioPluginFormat> createLv2FormatWithoutUserPlugins()
{
#if JUCE_PLUGINHOST_LV2 && (JUCE_LINUX || JUCE_BSD)
    const juce::TemporaryFile emptyHome;
    emptyHome.getFile().createDirectory();
    const char* previous = std::getenv("HOME");
    const std::string savedHome = previous != nullptr ? previous : "";
    setenv("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    if (previous != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    emptyHome.getFile().deleteRecursively();
    return format;
#elif JUCE_PLUGINHOST_LV2
    return std::make_unique<juce::LV2PluginFormat>();
#else
    return nullptr; // this build hosts no LV2 plug-ins
#endif
}

/** The URI of the first plug-in that the bundle's manifest declares ("<uri> a lv2:Plugin"). */
juce::String lv2PluginUri(const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    const int declaration = manifest.indexOf("a lv2:Plugin");
    if (declaration < 0)
        return {};
    const auto before = manifest.substring(0, declaration);
    const int open = before.lastIndexOfChar('<');
    const int close = before.lastIndexOfChar('>');
    return open >= 0 && close > open ? before.substring(open + 1, close) : juce::String();
}
} // namespace

juce::File HostedPlugin::defaultBundle()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("NOTEWEFT_VST3", {});
    return loadableFile(fromEnvironment.isNotEmpty() ? fromEnvironment
                                                     : juce::String(NOTEWEFT_VST3_BUNDLE_PATH));
}

juce::File HostedPlugin::loadableFile(const juce::String& bundlePath)
{
#if JUCE_WINDOWS
    // Wine maps the Unix root to drive Z:, so paths configured on the build machine still work.
    const auto path = bundlePath.startsWithChar('/') ? "Z:" + bundlePath : bundlePath;
    const juce::File bundle(path.replaceCharacter('/', '\\'));
    // JUCE's Windows VST3 hosting opens the module file itself, not the bundle folder.
    const auto module =
        bundle.getChildFile("Contents").getChildFile("x86_64-win").getChildFile(bundle.getFileName());
    return bundle.isDirectory() && module.existsAsFile() ? module : bundle;
#else
    return juce::File(bundlePath);
#endif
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

std::unique_ptr<HostedPlugin> HostedPlugin::load(const juce::File& requestedBundle, juce::String& error)
{
    const auto bundle = loadableFile(requestedBundle.getFullPathName());
    std::unique_ptr<HostedPlugin> host(new HostedPlugin());
    host->formats = std::make_unique<juce::AudioPluginFormatManager>();
    const auto wantedFormat = bundle.hasFileExtension("lv2") ? juce::String("LV2") : juce::String("VST3");
    if (wantedFormat == "LV2")
    {
        if (auto lv2 = createLv2FormatWithoutUserPlugins())
            host->formats->addFormat(lv2.release());
    }
    else
        host->formats->addDefaultFormats();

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

    // JUCE finds VST3 plug-ins by file, LV2 plug-ins by URI among the bundles it has loaded.
    auto identifier = bundle.getFullPathName();
    if (wantedFormat == "LV2")
    {
        identifier = lv2PluginUri(bundle);
        format->searchPathsForPlugins(juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()),
                                      false);
    }

    juce::OwnedArray<juce::PluginDescription> found;
    if (identifier.isNotEmpty())
        format->findAllTypesForFile(found, identifier);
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
    // JUCE's LV2 wrapper reads and writes every audio port in each block, so under LV2 the
    // buses are enabled and each port is connected to a channel of the buffer.
    if (pluginDescription.pluginFormatName == "LV2")
        instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
    instance->prepareToPlay(sampleRate, maximumBlockSize);
    // Room for every channel of every bus, enabled or not: LV2 hosting connects each audio
    // port to a channel of the buffer, and a plug-in may read or write a port whatever the
    // layout says.
    int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    for (const bool isInput : {true, false})
    {
        int busChannels = 0;
        for (int bus = 0; bus < instance->getBusCount(isInput); ++bus)
            busChannels += instance->getBus(isInput, bus)->getDefaultLayout().size();
        channels = std::max(channels, busChannels);
    }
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
    std::vector<MidiEvent> output;
    playBlock(0, numSamples, input, output);
    return output;
}

void HostedPlugin::playBlock(std::int64_t blockStart, int numSamples, const std::vector<MidiEvent>& input,
                             std::vector<MidiEvent>& output)
{
    midi.clear();
    for (const auto& event : input)
        midi.addEvent(event.bytes.data(), static_cast<int>(event.bytes.size()),
                      static_cast<int>(event.sample));

    processBlock(numSamples, midi);
    appendEvents(midi, blockStart, output);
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

const juce::StringArray& pluginParameterIds()
{
    static const juce::StringArray ids(HostParameters::ids, HostParameters::count);
    return ids;
}

juce::AudioProcessorParameter* HostedPlugin::findParameter(const juce::String& id) const
{
    const auto& parameters = instance->getParameters();

    // LV2 hosting names each parameter by a URI that ends in the plug-in's own ID, and lists
    // them in its own order; VST3 hosting numbers them, in the plug-in's order.
    for (auto* parameter : parameters)
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
        {
            const auto identifier = hosted->getParameterID();
            if (identifier == id || identifier.endsWith(":" + id) || identifier.endsWith("#" + id) ||
                identifier.endsWith("/" + id))
                return parameter;
        }

    // The plug-in's own parameters come first, in the order of its list; the wrapper's
    // extras follow.
    const int place = pluginParameterIds().indexOf(id);
    return place >= 0 && place < parameters.size() ? parameters[place] : nullptr;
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
    // Hosts count the tempo in quarter notes per minute, whatever the time signature.
    const double quarterNotesPerSecond = passage.bpm / 60.0;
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

        host.playBlock(start, length, blockInput, output);
    }
    return output;
}
} // namespace testhost
} // namespace noteweft
