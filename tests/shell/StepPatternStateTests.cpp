// The step pattern in the saved document: where it is written, what an older document or a
// malformed "Pattern" element does to it.

#include "StateFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace noteweft
{

namespace
{
// Wraps a document in the binary block form through the JUCE helper.
juce::MemoryBlock blockOf(const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(document, block);
    return block;
}

// Saves the processor and parses the block back; the result is null when the block yields no XML.
std::unique_ptr<juce::XmlElement> documentOf(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
}

void restore(PluginProcessor& processor, const juce::XmlElement& document)
{
    const auto block = blockOf(document);
    processor.setStateInformation(block.getData(), int(block.getSize()));
}

// Eight steps from text and four levels, with the last of the 32 steps set to rest so that the
// written steps end in '-'.
StepPattern busyPattern()
{
    StepPattern pattern;
    StepPatternText::readSteps("x-~xx~--", pattern);
    StepPatternText::readLevels("100,40,1,75", pattern);
    pattern.kinds[31] = StepKind::rest;
    return pattern;
}
} // namespace

// The Pattern element comes after SpiralParameters and before Preset, with steps then levels as
// its only attributes.
TEST(StepPatternState, WrittenAfterTheSpiralSettingsAndReadBack)
{
    PluginProcessor saved;
    saved.getParameterSet().pattern.set(busyPattern());
    const auto document = documentOf(saved);
    ASSERT_NE(document, nullptr);

    juce::StringArray children;
    for (auto* child : document->getChildIterator())
        children.add(child->getTagName());
    EXPECT_EQ(children, juce::StringArray({"VORDA-PARAMETERS", "RandomParameters", "LinearParameters",
                                           "SpiralParameters", "Pattern", "Preset"}));
    const auto* element = document->getChildByName("Pattern");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getNumAttributes(), 2);
    EXPECT_EQ(element->getAttributeName(0), "steps");
    // 32 characters: the eight that were read, default x up to step 31, then the rest at the end.
    EXPECT_EQ(element->getStringAttribute("steps"), "x-~xx~--xxxxxxxxxxxxxxxxxxxxxxx-");
    EXPECT_EQ(element->getAttributeName(1), "levels");
    EXPECT_TRUE(element->getStringAttribute("levels").startsWith("100,40,1,75,100,"));
    EXPECT_EQ(document->getIntAttribute("version"), 2) << "earlier builds still read the document";

    PluginProcessor restored;
    restore(restored, *document);
    EXPECT_EQ(restored.getParameterSet().pattern.get(), busyPattern());
}

// Each row changes a document saved from a source holding the busy pattern and algorithm 3. Then
// the pattern is either kept or replaced by the default, while algorithm 3 must always apply.
TEST(StepPatternState, OlderAndMalformedDocuments)
{
    struct Row
    {
        const char* name;
        std::function<void(juce::XmlElement&)> change; // to a document holding the busy pattern
        bool patternKept; // the instance's own pattern stays; otherwise the default loads
    };
    const auto setAttribute = [](const char* name, const char* value)
    {
        return [=](juce::XmlElement& document)
        { document.getChildByName("Pattern")->setAttribute(name, value); };
    };
    // 31 steps, an unknown step letter, a level of 0 and too few levels are all rejected, so the
    // target keeps its own pattern. Only a missing element loads the default.
    const Row rows[] = {
        {"without the element (saved before the pattern)",
         [](juce::XmlElement& document)
         { document.removeChildElement(document.getChildByName("Pattern"), true); },
         false},
        {"31 steps", setAttribute("steps", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), true},
        {"a step that is no step", setAttribute("steps", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxo"), true},
        {"a level of 0",
         setAttribute("levels", "0,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,"
                                "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100"),
         true},
        {"too few levels", setAttribute("levels", "100,100"), true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        PluginProcessor source;
        source.getParameterSet().pattern.set(busyPattern());
        source.getParameterSet().algorithm.store(3);
        auto document = documentOf(source);
        ASSERT_NE(document, nullptr);
        row.change(*document);

        PluginProcessor target;
        // The target's own pattern differs from both the busy pattern and the default, so each
        // outcome is distinguishable.
        StepPattern own;
        StepPatternText::readSteps("~~~~", own);
        target.getParameterSet().pattern.set(own);
        restore(target, *document);
        EXPECT_EQ(target.getParameterSet().pattern.get(), row.patternKept ? own : StepPattern{});
        EXPECT_EQ(target.getParameterSet().algorithm.load(), 3) << "the rest of the document applies";
    }

    // The older unversioned document has no pattern: the default loads.
    PluginProcessor target;
    target.getParameterSet().pattern.set(busyPattern());
    // The unversioned older root carries no Pattern child, so the busy pattern gives way to the
    // default.
    const auto older = juce::parseXML(R"(<VORDA-PARAMETERS key="5" algorithm="3"/>)");
    restore(target, *older);
    EXPECT_EQ(target.getParameterSet().pattern.get(), StepPattern{});
}
} // namespace noteweft
