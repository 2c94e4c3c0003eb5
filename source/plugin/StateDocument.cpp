#include "plugin/StateDocument.h"

#include "plugin/ParameterSet.h"
#include "plugin/SettingList.h"
#include "plugin/XmlReaderGuards.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace noteweft
{

namespace Names = StateDocument::Names;

namespace
{
/** True when the first non-blank character is 1, t, T, y or Y; a missing attribute is false. */
bool readBool(const juce::XmlElement& element, const char* name)
{
    const auto text = element.getStringAttribute(name).trimStart();
    if (text.isEmpty())
        return false;
    const auto first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

/** The element a setting is saved in, or nullptr when the document has none. */
const juce::XmlElement* elementOf(const StoredSettingDescription& setting, const juce::XmlElement& root)
{
    return setting.element == nullptr ? &root : root.getChildByName(setting.element);
}

void readSetting(const StoredSettingDescription& setting, const juce::XmlElement& root,
                 ParameterSet& parameters, bool olderFormat)
{
    // A missing element leaves its settings as they are, except an array's: the element is
    // all of it, and a document without it was saved before it existed.
    if (const auto* element = elementOf(setting, root))
        setting.read(setting, parameters, *element, olderFormat);
    else if (setting.kind == StoredKind::array)
        setting.read(setting, parameters, juce::XmlElement(setting.element), olderFormat);
}

/** Restores the parameter tree. A parameter added after the first release that the tree
    leaves out loads its default, whatever the framework does with missing parameters: the
    tree was saved before the parameter existed, and its music played the default. */
void replaceParameterTree(const juce::XmlElement& tree, ParameterSet& parameters)
{
    auto& state = parameters.getTree();
    state.replaceState(juce::ValueTree::fromXml(tree));
    for (const auto& description : hostParameterList())
        if (description.addedAfterFirstRelease && tree.getChildByAttribute("id", description.id) == nullptr)
            if (auto* added = state.getParameter(description.id))
                added->setValueNotifyingHost(added->getDefaultValue());
}

void applyCurrentFormat(const juce::XmlElement& root, ParameterSet& parameters)
{
    if (auto* tree = root.getChildByName(ParameterSet::treeType))
        replaceParameterTree(*tree, parameters);
    for (const auto& setting : storedSettingList())
        readSetting(setting, root, parameters, false);
}

/** The older unversioned document: the parameter tree is the root, which carries "key" and
    "algorithm" (a number of the older numbering); a "LinearParameters" child may hold the
    direction and zigzag. */
void applyUnversionedFormat(const juce::XmlElement& root, ParameterSet& parameters)
{
    replaceParameterTree(root, parameters);
    for (const auto& setting : storedSettingList())
        if (setting.readFromOlderFormat)
            readSetting(setting, root, parameters, true);
}
} // namespace

namespace StateDocument
{
juce::String savedText(const StoredSettingDescription& setting, std::int64_t value)
{
    if (setting.kind == StoredKind::flag)
        return value != 0 ? "1" : "0";
    if (setting.kind == StoredKind::number)
        return juce::String(static_cast<int>(value));
    return juce::String(static_cast<juce::int64>(value));
}

std::int64_t readValue(const StoredSettingDescription& setting, const juce::XmlElement& element,
                       std::int64_t present)
{
    if (!element.hasAttribute(setting.name))
        return setting.ifMissing == IfMissing::keepsValue ? present : setting.startValue;
    switch (setting.kind)
    {
    case StoredKind::flag:
        return readBool(element, setting.name) ? 1 : 0;
    case StoredKind::number:
        return element.getIntAttribute(setting.name);
    case StoredKind::largeNumber:
    case StoredKind::array: // read by its own entry
        break;
    }
    return element.getStringAttribute(setting.name).getLargeIntValue();
}

std::unique_ptr<juce::XmlElement> create(ParameterSet& parameters)
{
    auto root = std::make_unique<juce::XmlElement>(rootName);
    root->setAttribute(Names::version, currentVersion);

    const auto treeState = parameters.getTree().copyState();
    if (treeState.isValid())
        if (auto treeXml = treeState.createXml())
            root->addChildElement(treeXml.release());

    // Each setting is read at the moment it is written; an element is added with its first
    // setting.
    for (const auto& setting : storedSettingList())
    {
        auto* element = root.get();
        if (setting.element != nullptr)
        {
            element = root->getChildByName(setting.element);
            if (element == nullptr)
                element = root->createNewChildElement(setting.element);
        }
        setting.write(setting, parameters, *element);
    }
    return root;
}
bool apply(const juce::XmlElement& document, ParameterSet& parameters)
{
    if (document.hasTagName(rootName))
    {
        if (document.getIntAttribute(Names::version, 0) != currentVersion)
            return false;
        applyCurrentFormat(document, parameters);
        return true;
    }

    // The older document becomes the parameter tree, one level down in the document saved
    // from it; one that could not be read back once saved is not taken.
    if (!document.hasTagName(ParameterSet::treeType) ||
        XmlReaderGuards::depthOf(document) >= XmlReaderGuards::deepestNesting)
        return false;
    applyUnversionedFormat(document, parameters);
    return true;
}

bool applyBlock(const void* data, int sizeInBytes, ParameterSet& parameters)
{
    const auto document = XmlReaderGuards::readBlock(data, sizeInBytes);
    return document != nullptr && apply(*document, parameters);
}

std::optional<juce::String> statedVersion(const void* data, int sizeInBytes, juce::String* whyUnreadable)
{
    const auto document = XmlReaderGuards::readBlock(data, sizeInBytes, whyUnreadable);
    if (document == nullptr || !document->hasTagName(rootName))
        return std::nullopt;
    return document->getStringAttribute(Names::version);
}

void writeBlock(ParameterSet& parameters, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(*create(parameters), destination);
}
} // namespace StateDocument
} // namespace noteweft
