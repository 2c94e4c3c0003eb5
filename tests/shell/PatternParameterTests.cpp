// The octaves, latch and swing parameters: their texts, and how saved states carry them,
// also states saved before they existed.

#include "StateFixture.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace noteweft
{

namespace
{
void restore(PluginProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

void setPlain(juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

/** The processor's state with the three newer parameters taken out of the parameter tree,
    as a version without them saved it; for the older format the tree is the root. */
juce::MemoryBlock stateWithoutPatternParameters(PluginProcessor& processor, bool unversioned)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    auto document =
        juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    auto* tree = document->getChildByName("VORDA-PARAMETERS");
    for (const char* id : {HostParameters::octaves.id, HostParameters::latch.id, HostParameters::swing.id})
        tree->removeChildElement(tree->getChildByAttribute("id", id), true);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary(unversioned ? *tree : *document, old);
    return old;
}
} // namespace

TEST(PatternParameters, TextsStepsAndParsing)
{
    PluginProcessor processor;
    auto& set = processor.getParameterSet();
    // Through the parameter interface, as hosts and the editor see them.
    juce::RangedAudioParameter& octaves = *set.octaves;
    juce::RangedAudioParameter& latch = *set.latch;
    juce::RangedAudioParameter& swing = *set.swing;

    for (int count = 1; count <= 4; ++count)
        EXPECT_EQ(octaves.getText(octaves.convertTo0to1(float(count)), 20), juce::String(count) + " oct");
    EXPECT_EQ(latch.getText(0.0f, 20), "Off");
    EXPECT_EQ(latch.getText(1.0f, 20), "On");
    EXPECT_EQ(swing.getText(swing.getDefaultValue(), 20), "50.0%");
    EXPECT_EQ(swing.getText(1.0f, 20), "75.0%");
    EXPECT_FLOAT_EQ(swing.getNormalisableRange().interval, 0.1f);

    // Typed texts, with or without their unit.
    EXPECT_FLOAT_EQ(octaves.convertFrom0to1(octaves.getValueForText("3 oct")), 3.0f);
    EXPECT_EQ(latch.getValueForText("On"), 1.0f);
    EXPECT_NEAR(swing.convertFrom0to1(swing.getValueForText("66.7%")), 66.7f, 1e-4f);
    EXPECT_NEAR(swing.convertFrom0to1(swing.getValueForText("62")), 62.0f, 1e-4f);
}

TEST(PatternParameters, SavedWithTheTreeAndDefaultWhenAnOlderStateLacksThem)
{
    PluginProcessor saved;
    auto& savedSet = saved.getParameterSet();
    setEverythingAwayFromDefaults(saved);
    setPlain(*savedSet.octaves, 3.0f);
    setPlain(*savedSet.latch, 1.0f);
    setPlain(*savedSet.swing, 66.7f);

    juce::MemoryBlock block;
    saved.getStateInformation(block);
    PluginProcessor restored;
    restore(restored, block);
    auto& set = restored.getParameterSet();
    EXPECT_EQ(set.octaves->get(), 3);
    EXPECT_TRUE(set.latch->get());
    EXPECT_NEAR(set.swing->get(), 66.7f, 1e-4f);

    // A state from before the three parameters: they return to their defaults, whatever they
    // were, while everything the state holds is read by the usual rules.
    for (const bool unversioned : {false, true})
    {
        SCOPED_TRACE(unversioned ? "unversioned" : "version 2");
        const auto old = stateWithoutPatternParameters(saved, unversioned);
        restore(restored, old);
        EXPECT_EQ(set.octaves->get(), 1);
        EXPECT_FALSE(set.latch->get());
        EXPECT_FLOAT_EQ(set.swing->get(), 50.0f);
        const auto read = Snapshot::of(restored).parameters;
        const auto written = Snapshot::of(saved).parameters;
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + 11, written.begin())) << "the eleven as saved";

        restore(restored, block);
        EXPECT_EQ(set.octaves->get(), 3);
    }
}
} // namespace noteweft
