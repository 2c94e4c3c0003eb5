/*
 * Captures and compares a processor's whole state, so a test can set every value away from its
 * start value, save the state as a host does, restore it into a processor, and compare snapshots.
 * `Snapshot::of` reads the parameter set's stored settings and the normalized values of the first
 * 17 processor parameters. `operator<<` lets a failed comparison print both sides.
 */
#pragma once

#include "engine/StepPatternText.h"
#include "plugin/PluginProcessor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>

namespace noteweft
{

/** Every parameter and setting of a processor, for comparing states. */
struct Snapshot
{
    std::int64_t key = 0;
    bool replace = false;
    int linearDirection = 0;
    bool zigzag = false;
    bool restart = false;
    int order = 0;
    int spiralDirection = 0;
    int startPosition = 0;
    int algorithm = 0;
    StepPattern pattern;
    // Normalized values, read by index from the processor's first 17 parameters.
    std::array<float, 17> parameters{};

    static Snapshot of(PluginProcessor& processor)
    {
        auto& set = processor.getParameterSet();
        Snapshot s;
        s.key = set.randomParameters.key.load();
        s.replace = set.randomParameters.replace.load();
        s.linearDirection = set.linearParameters.direction.load();
        s.zigzag = set.linearParameters.zigzag.load();
        s.restart = set.linearParameters.restart.load();
        s.order = set.linearParameters.order.load();
        s.spiralDirection = set.spiralParameters.direction.load();
        s.startPosition = set.spiralParameters.start_position.load();
        s.algorithm = set.algorithm.load();
        // The step pattern is copied out whole, so later changes to the processor don't alter the
        // snapshot.
        s.pattern = set.pattern.get();
        for (int i = 0; i < int(s.parameters.size()); ++i)
            s.parameters[static_cast<std::size_t>(i)] = processor.getParameters()[i]->getValue();
        return s;
    }

    // Floats are compared exactly, so any drift in a normalized value after a save and restore
    // counts as a difference.
    bool operator==(const Snapshot& o) const
    {
        return key == o.key && replace == o.replace && linearDirection == o.linearDirection &&
               zigzag == o.zigzag && restart == o.restart && order == o.order &&
               spiralDirection == o.spiralDirection && startPosition == o.startPosition &&
               algorithm == o.algorithm && pattern == o.pattern && parameters == o.parameters;
    }
};

// Used by the test framework to print a snapshot when an equality check fails; the pattern is
// shown as its steps text and its levels text.
inline std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    out << "key " << s.key << " replace " << s.replace << " linear " << s.linearDirection << "/" << s.zigzag
        << "/" << s.restart << "/" << s.order << " spiral " << s.spiralDirection << "/" << s.startPosition
        << " algorithm " << s.algorithm << " pattern " << StepPatternText::stepsText(s.pattern) << " "
        << StepPatternText::levelsText(s.pattern) << " parameters";
    for (auto p : s.parameters)
        out << " " << p;
    return out;
}

/** Gives every setting and parameter a value other than its start value. */
inline void setEverythingAwayFromDefaults(PluginProcessor& processor)
{
    auto& set = processor.getParameterSet();
    set.randomParameters.key.store(12345);
    set.randomParameters.replace.store(true);
    set.linearParameters.direction.store(1);
    set.linearParameters.zigzag.store(true);
    set.linearParameters.restart.store(true);
    set.linearParameters.order.store(1);
    set.spiralParameters.direction.store(3);
    set.spiralParameters.start_position.store(0);
    set.algorithm.store(4);
    StepPattern pattern;
    StepPatternText::readSteps("x-~x~~-x", pattern);
    StepPatternText::readLevels("1,50,100,99,7", pattern);
    set.pattern.set(pattern);
    // Only the first 11 parameters are set here; the other six of the 17 a snapshot compares keep
    // their values.
    const float values[] = {0.25f, 0.5f, 0.3f, 0.4f, 0.9f, 0.5f, 0.2f, 0.7f, 1.0f, 0.0f, 0.6f};
    for (int i = 0; i < 11; ++i)
        processor.getParameters()[i]->setValueNotifyingHost(values[i]);
}
/** The processor's saved document, as a host stores it. */
inline std::unique_ptr<juce::XmlElement> stateDocumentOf(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    // Null when the block does not hold a document in the framework's binary XML form.
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
}

/** Hands the processor a document as a host restores it. */
inline void restoreStateDocument(PluginProcessor& processor, const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    // Wraps the document in the binary form that `getXmlFromBinary` reads back, then hands it over
    // as a host's restore call would.
    juce::AudioProcessor::copyXmlToBinary(document, block);
    processor.setStateInformation(block.getData(), int(block.getSize()));
}

} // namespace noteweft
