/*
 * Turns the parameters into the XML document that the host keeps in its project, and reads such a
 * document back. create writes the version, the parameter tree as a child element, the key and
 * algorithm as root attributes, and one child element per algorithm group. apply chooses by the
 * root tag between the current format and the older unversioned one, whose root is the parameter
 * tree itself. Reading writes each setting through store on the message thread, so listeners hear
 * of changed values asynchronously. applyBlock and writeBlock wrap this in the framework's binary
 * XML envelope.
 */
#include "StateDocument.h"

#include "ParameterSet.h"
#include "XmlReaderGuards.h"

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
    // Leading blanks are skipped, so " yes" reads as true, while "on", "no" and "0" read as false.
    const auto text = element.getStringAttribute(name).trimStart();
    if (text.isEmpty())
        return false;
    const auto first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

const char* boolText(bool value)
{
    // Writes "1" and "0", which readBool reads back as true and false.
    return value ? "1" : "0";
}

/** The key is read as decimal text; a missing attribute keeps the present key. */
void readKey(const juce::XmlElement& root, ParameterSet& parameters)
{
    auto& key = parameters.randomParameters.key;
    // When the attribute is missing, the present key is written as decimal text and parsed back,
    // so it stays the same number.
    const auto fallback = juce::String(static_cast<juce::int64>(key.load()));
    key.store(root.getStringAttribute(Names::key, fallback).getLargeIntValue());
}

/** Restores the parameter tree. A parameter the document leaves out keeps its value, except
    the three added last (octaves, latch, swing): a tree without them was saved before they
    existed, and the music it was saved with played them at their defaults. */
void replaceParameterTree(const juce::XmlElement& tree, ParameterSet& parameters)
{
    parameters.getTree().replaceState(juce::ValueTree::fromXml(tree));
    // Looks for a child whose "id" is the parameter's ID. setValueNotifyingHost makes sure the
    // host also hears of each reset default.
    for (juce::RangedAudioParameter* added : {static_cast<juce::RangedAudioParameter*>(parameters.octaves),
                                              static_cast<juce::RangedAudioParameter*>(parameters.latch),
                                              static_cast<juce::RangedAudioParameter*>(parameters.swing)})
        if (tree.getChildByAttribute("id", added->paramID) == nullptr)
            added->setValueNotifyingHost(added->getDefaultValue());
}

void applyCurrentFormat(const juce::XmlElement& root, ParameterSet& parameters)
{
    // Without a tree child the parameters keep their present values.
    if (auto* tree = root.getChildByName(ParameterSet::treeType))
        replaceParameterTree(*tree, parameters);

    // A missing group leaves its settings as they are, but a missing attribute inside a present
    // group stores the default: direction 0, zigzag false, start_position 1.
    if (auto* linear = root.getChildByName(Names::linearGroup))
    {
        parameters.linearParameters.direction.store(linear->getIntAttribute(Names::direction, 0));
        parameters.linearParameters.zigzag.store(readBool(*linear, Names::zigzag));
        parameters.linearParameters.restart.store(readBool(*linear, Names::restart));
    }

    if (auto* spiral = root.getChildByName(Names::spiralGroup))
    {
        parameters.spiralParameters.direction.store(spiral->getIntAttribute(Names::direction, 0));
        parameters.spiralParameters.start_position.store(spiral->getIntAttribute(Names::startPosition, 1));
    }

    if (auto* random = root.getChildByName(Names::randomGroup))
        parameters.randomParameters.replace.store(readBool(*random, Names::replace));

    readKey(root, parameters);
    // Stored as read, with no conversion of 1 or 2, so a number that names no order is saved back
    // unchanged.
    parameters.algorithm.store(root.getIntAttribute(Names::algorithm, 0));
}

void applyUnversionedFormat(const juce::XmlElement& root, ParameterSet& parameters)
{
    // In this format the root is the tree itself. It has no restart attribute and no spiral or
    // random group, so those settings keep their present values.
    replaceParameterTree(root, parameters);

    if (auto* linear = root.getChildByName(Names::linearGroup))
    {
        parameters.linearParameters.direction.store(linear->getIntAttribute(Names::direction, 0));
        parameters.linearParameters.zigzag.store(readBool(*linear, Names::zigzag));
    }

    readKey(root, parameters);

    auto algorithm = root.getIntAttribute(Names::algorithm, 0);
    // For example, 2 (Down) becomes Linear (3) with direction 1 and zigzag off, which overrides
    // what the linear group held. A value of 0 converts to nothing and is stored as 0.
    if (const auto converted = convertOlderAlgorithm(algorithm))
    {
        parameters.linearParameters.direction.store(converted->linearDirection);
        parameters.linearParameters.zigzag.store(converted->zigzag);
        algorithm = converted->algorithm;
    }
    parameters.algorithm.store(algorithm);
}
} // namespace

namespace StateDocument
{
std::unique_ptr<juce::XmlElement> create(ParameterSet& parameters)
{
    auto root = std::make_unique<juce::XmlElement>(rootName);
    root->setAttribute(Names::version, currentVersion);

    const auto treeState = parameters.getTree().copyState();
    // A tree that cannot be copied leaves no tree child, and apply then leaves the parameters
    // untouched.
    if (treeState.isValid())
        if (auto treeXml = treeState.createXml())
            root->addChildElement(treeXml.release());

    // Written as decimal text so that readKey can parse the full 64-bit value.
    root->setAttribute(Names::key,
                       juce::String(static_cast<juce::int64>(parameters.randomParameters.key.load())));
    root->setAttribute(Names::algorithm, static_cast<int>(parameters.algorithm.load()));

    auto* random = root->createNewChildElement(Names::randomGroup);
    random->setAttribute(Names::replace, boolText(parameters.randomParameters.replace.load()));

    auto* linear = root->createNewChildElement(Names::linearGroup);
    linear->setAttribute(Names::direction, static_cast<int>(parameters.linearParameters.direction.load()));
    linear->setAttribute(Names::zigzag, boolText(parameters.linearParameters.zigzag.load()));
    linear->setAttribute(Names::restart, boolText(parameters.linearParameters.restart.load()));

    auto* spiral = root->createNewChildElement(Names::spiralGroup);
    spiral->setAttribute(Names::direction, static_cast<int>(parameters.spiralParameters.direction.load()));
    spiral->setAttribute(Names::startPosition,
                         static_cast<int>(parameters.spiralParameters.start_position.load()));
    return root;
}

bool apply(const juce::XmlElement& document, ParameterSet& parameters)
{
    if (document.hasTagName(rootName))
    {
        // A missing version reads as 0, and any mismatch returns before anything is changed.
        if (document.getIntAttribute(Names::version, 0) != currentVersion)
            return false;
        applyCurrentFormat(document, parameters);
        return true;
    }

    // The unversioned format is recognised only by its root tag being the tree type.
    if (!document.hasTagName(ParameterSet::treeType))
        return false;
    applyUnversionedFormat(document, parameters);
    return true;
}

bool applyBlock(const void* data, int sizeInBytes, ParameterSet& parameters)
{
    const auto document = XmlReaderGuards::readBlock(data, sizeInBytes);
    // A block that does not unwrap gives null and changes nothing.
    return document != nullptr && apply(*document, parameters);
}

void writeBlock(ParameterSet& parameters, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(*create(parameters), destination);
}
} // namespace StateDocument
} // namespace noteweft
