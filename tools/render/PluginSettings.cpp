#include "PluginSettings.h"

#include "algorithms/AlgorithmType.h"
#include "engine/StepPatternText.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FileAccess.h"
#include "plugin/HostParameters.h"
#include "plugin/PatternElement.h"
#include "plugin/Presets.h"
#include "plugin/SettingList.h"
#include "plugin/StateDocument.h"
#include "plugin/XmlReaderGuards.h"

#include <cmath>
#include <vector>

namespace noteweft
{

namespace Names = StateDocument::Names;

namespace PluginSettings
{
namespace
{
constexpr const char* presetRoot = StateDocument::rootName;

std::unique_ptr<juce::XmlElement> documentIn(const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

std::unique_ptr<juce::XmlElement> currentDocument(RenderPlugin& plugin)
{
    auto document = documentIn(plugin.getPluginState());
    if (document == nullptr || !document->hasTagName(presetRoot))
        return nullptr;
    return document;
}

/** Hands the document to the plug-in as its state block. */
void setDocument(RenderPlugin& plugin, const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(document, block);
    plugin.setPluginState(block);
}

/** Whether the block is wrapped as the framework wraps a saved document (the magic number
    and a length); what is inside is for the plug-in to judge. */
bool isStateEnvelope(const juce::MemoryBlock& block)
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    return block.getSize() > 8 && juce::ByteOrder::littleEndianInt(block.getData()) == binaryXmlMagic;
}

/** Asks the plug-in whether it takes the state: a state it refuses leaves its settings as
    they were. The state is applied to two settings that differ in the note order and the
    key; any state the plug-in takes sets the note order (the same one from both), so it
    changes at least one of them. Leaves the plug-in as it found it. */
bool pluginTakesState(RenderPlugin& plugin, const juce::MemoryBlock& state)
{
    const auto found = plugin.getPluginState();
    auto document = currentDocument(plugin);
    bool taken = false;
    if (document == nullptr)
    {
        // Another plug-in: the state must at least change something.
        plugin.setPluginState(state);
        taken = plugin.getPluginState() != found;
    }
    else
    {
        for (const auto& [algorithm, key] : {std::pair<int, const char*>{AlgorithmType::Linear, "1"},
                                             std::pair<int, const char*>{AlgorithmType::Spiral, "2"}})
        {
            document->setAttribute(Names::algorithm, algorithm);
            document->setAttribute(Names::key, key);
            setDocument(plugin, *document);
            const auto before = plugin.getPluginState();
            plugin.setPluginState(state);
            if (plugin.getPluginState() != before)
            {
                taken = true;
                break;
            }
        }
    }
    plugin.setPluginState(found);
    return taken;
}

/** A hint at why the plug-in refused a state, from the state reader's view of it. */
juce::String describeRefusedState(const juce::MemoryBlock& block)
{
    juce::String whyUnreadable;
    const auto version =
        StateDocument::statedVersion(block.getData(), static_cast<int>(block.getSize()), &whyUnreadable);
    // Nesting the plug-in's reader refuses before anything else.
    if (!version && whyUnreadable == XmlReaderGuards::nestedTooDeeply)
        return "the document is " + whyUnreadable;
    if (version && *version != juce::String(StateDocument::currentVersion))
        return "it is a " + (version->isEmpty() ? juce::String("versionless") : "version " + *version) + " " +
               presetRoot + " document, and the plug-in reads version " +
               juce::String(StateDocument::currentVersion) + " and the older unversioned format";
    return "the plug-in cannot read the document or a value in it (a number such as inf or nan, an "
           "attribute given twice, a document type), and would have played with its defaults";
}

const StoredSettingDescription& algorithmSetting()
{
    return *findStoredSetting(nullptr, Names::algorithm);
}

const StoredSettingDescription& keySetting()
{
    return *findStoredSetting(nullptr, Names::key);
}

/** The element of the document a setting is saved in, made when it is missing. */
juce::XmlElement& elementOf(juce::XmlElement& root, const StoredSettingDescription& setting)
{
    if (setting.element == nullptr)
        return root;
    if (auto* child = root.getChildByName(setting.element))
        return *child;
    return *root.createNewChildElement(setting.element);
}

/** A setting's value as the document holds it, read as the plug-in reads it (a missing
    element or attribute gives the start value). */
std::int64_t storedValue(const juce::XmlElement& root, const StoredSettingDescription& setting)
{
    const auto* element = setting.element == nullptr ? &root : root.getChildByName(setting.element);
    return element == nullptr ? setting.startValue
                              : StateDocument::readValue(setting, *element, setting.startValue);
}

const char* onOff(bool value)
{
    return value ? "on" : "off";
}

juce::String keyText(std::int64_t key)
{
    return juce::String(key) + " (0x" + juce::String::toHexString(static_cast<juce::int64>(key)) + ")";
}

} // namespace

void startFromDefaults(RenderPlugin& plugin)
{
    // A fresh instance draws a random key; a render always starts from the same one.
    if (auto document = currentDocument(plugin))
    {
        document->setAttribute(Names::key, "0");
        setDocument(plugin, *document);
    }
}

bool loadState(RenderPlugin& plugin, const juce::File& file, juce::String& error)
{
    // Far larger than any state the plug-in writes.
    constexpr std::size_t largestStateFile = 1 << 20;
    juce::MemoryBlock block;
    const auto outcome = FileAccess::readRegularFile(file, largestStateFile, block);
    if (outcome != FileAccess::ReadOutcome::read)
    {
        error = "cannot read the state file " + file.getFullPathName();
        if (outcome != FileAccess::ReadOutcome::missing && outcome != FileAccess::ReadOutcome::unreadable)
            error << ": " << FileAccess::describe(outcome);
        return false;
    }
    if (!isStateEnvelope(block))
    {
        error = file.getFullPathName() + " is not a saved Noteweft state";
        return false;
    }

    if (!pluginTakesState(plugin, block))
    {
        error = "the plug-in does not take the state in " + file.getFullPathName() + ": " +
                describeRefusedState(block);
        return false;
    }
    plugin.setPluginState(block);
    return true;
}

bool applyPreset(RenderPlugin& plugin, const juce::String& nameOrFile, juce::String& error)
{
    auto document = FactoryPresets::document(nameOrFile);
    if (document == nullptr)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(nameOrFile);
        if (!file.existsAsFile())
        {
            error = "--preset: '" + nameOrFile +
                    "' is neither a factory preset (see --list-presets) nor a preset file";
            return false;
        }
        document = Presets::readFile(file, error);
        if (document == nullptr)
        {
            error = "--preset " + error;
            return false;
        }
    }
    if (currentDocument(plugin) == nullptr)
    {
        error = "--preset: the plug-in has no Noteweft state to take a preset";
        return false;
    }
    setDocument(plugin, *document);
    return true;
}

bool samePattern(const juce::XmlElement& applied, const juce::XmlElement& written)
{
    const auto* a = applied.getChildByName(Names::patternElement);
    const auto* w = written.getChildByName(Names::patternElement);
    // The lanes as read: a plug-in leaves lanes that change nothing out of its document.
    return a != nullptr && w != nullptr &&
           a->getStringAttribute(Names::steps) == w->getStringAttribute(Names::steps) &&
           a->getStringAttribute(Names::levels) == w->getStringAttribute(Names::levels) &&
           PatternElement::read(*a, StepPattern{}) == PatternElement::read(*w, StepPattern{});
}

bool applyNoteOrder(RenderPlugin& plugin, const RenderOptions& options, bool keepStateKey,
                    juce::String& error)
{
    auto document = currentDocument(plugin);
    const bool patternGiven = options.patternSteps.isNotEmpty() || options.patternLevels.isNotEmpty() ||
                              !options.patternLanes.empty();
    if (document == nullptr)
    {
        if (options.noteOrder.empty() && !patternGiven)
            return true; // another plug-in: nothing was asked of its state
        error = "the plug-in has no Noteweft state to take the note-order settings and the key";
        return false;
    }

    const auto& key = keySetting();
    if (!options.givenValue(key) && !keepStateKey)
        document->setAttribute(key.name, "0"); // a fixed key: the same notes in every run
    for (const auto& [setting, value] : options.noteOrder)
        elementOf(*document, *setting).setAttribute(setting->name, StateDocument::savedText(*setting, value));
    if (patternGiven)
    {
        auto* pattern = document->getChildByName(Names::patternElement);
        if (pattern == nullptr)
            pattern = document->createNewChildElement(Names::patternElement);
        if (options.patternSteps.isNotEmpty())
            pattern->setAttribute(Names::steps, options.patternSteps);
        if (options.patternLevels.isNotEmpty())
            pattern->setAttribute(Names::levels, options.patternLevels);
        for (const auto& [name, text] : options.patternLanes)
            pattern->setAttribute(juce::String(name), juce::String(text));
    }
    setDocument(plugin, *document);

    // The plug-in must now report what was written.
    const auto applied = currentDocument(plugin);
    if (applied == nullptr ||
        applied->getStringAttribute(Names::key) != document->getStringAttribute(Names::key) ||
        storedValue(*applied, algorithmSetting()) != storedValue(*document, algorithmSetting()) ||
        (patternGiven && !samePattern(*applied, *document)))
    {
        error = "the plug-in did not take the note-order settings";
        return false;
    }
    return true;
}

bool applyNoteOrder(testhost::HostedPlugin& host, const RenderOptions& options, bool keepStateKey,
                    juce::String& error)
{
    return applyNoteOrder(*RenderPlugin::wrapHosted(host), options, keepStateKey, error);
}

bool applyParameters(testhost::HostedPlugin& host,
                     const std::vector<std::pair<juce::String, juce::String>>& parameters,
                     juce::String& error)
{
    return applyParameters(*RenderPlugin::wrapHosted(host), parameters, error);
}

juce::String describeNoteOrder(RenderPlugin& plugin)
{
    const auto document = currentDocument(plugin);
    if (document == nullptr)
        return "(not a Noteweft state)";

    // A number that names no order is kept, and the default order plays. (The plug-in's
    // reader has turned an older number into the Linear it stands for.)
    const auto stored = storedValue(*document, algorithmSetting());
    const auto algorithm = playedAlgorithm(static_cast<int>(stored));
    juce::String text = algorithmSetting().nameOf(algorithm);
    if (algorithm != stored)
        text << " (the state's algorithm " << juce::String(stored) << " names no order)";
    for (const auto& setting : storedSettingList())
    {
        if (setting.noteOrder != algorithm)
            continue;
        const auto value = storedValue(*document, setting);
        text << ", " << juce::String(setting.name).replaceCharacter('_', ' ') << " ";
        if (setting.kind == StoredKind::flag)
            text << onOff(value != 0);
        else if (const auto* valueName = setting.nameOf(value))
            text << juce::String(valueName).toLowerCase();
        else
            text << juce::String(value);
    }
    return text + "; key " + keyText(storedValue(*document, keySetting()));
}

juce::String describeChangedSettings(RenderPlugin& plugin)
{
    juce::StringArray texts;
    int patternLength = StepPattern::defaultLength;
    for (const auto& id : parameterIds())
        if (auto* parameter = plugin.findParameter(id))
        {
            if (id == HostParameters::patternLength.id)
                patternLength =
                    juce::roundToInt(1.0f + parameter->getValue() * float(StepPattern::maximumLength - 1));
            if (parameter->getValue() != parameter->getDefaultValue())
                texts.add(id + "=" + parameter->getText(parameter->getValue(), 32));
        }
    if (const auto document = currentDocument(plugin))
        if (const auto* pattern = document->getChildByName(Names::patternElement))
        {
            const auto steps = pattern->getStringAttribute(Names::steps).substring(0, patternLength);
            const StepPattern defaults;
            if (steps != juce::String(StepPatternText::stepsText(defaults)).substring(0, patternLength) ||
                pattern->getStringAttribute(Names::levels) !=
                    juce::String(StepPatternText::levelsText(defaults)))
                texts.add("pattern " + steps);
        }
    return texts.joinIntoString(" ");
}

} // namespace PluginSettings
} // namespace noteweft
