// The lanes beside the step pattern in the saved document: written only when they change
// something, read back whole, and a lane that does not parse leaves that lane as it was.

#include "StateFixture.h"
#include "plugin/PatternElement.h"

#include <gtest/gtest.h>

#include <functional>

namespace noteweft
{

namespace
{
// Every lane differs from its default: four steps from text, three ratchets, five offsets, gates
// with an empty middle entry, and lane lengths 3, 5 and 7.
StepPattern busyLanes()
{
    using StepPatternText::Lane;
    StepPattern pattern;
    StepPatternText::readSteps("xc~-", pattern);
    StepPatternText::readLane("1,4,2", Lane::ratchets, pattern);
    StepPatternText::readLane("0,-24,24,7,-5", Lane::offsets, pattern);
    StepPatternText::readLane("10,,200", Lane::gates, pattern);
    pattern.ratchetLength = 3;
    pattern.offsetLength = 5;
    pattern.gateLength = 7;
    return pattern;
}
} // namespace

// The lanes must be written as attributes of the Pattern element and restore to an equal pattern.
TEST(StepLaneState, LanesAreSavedBesideTheStepsAndReadBack)
{
    PluginProcessor saved;
    saved.getParameterSet().pattern.set(busyLanes());
    const auto document = stateDocumentOf(saved);
    ASSERT_NE(document, nullptr);
    const auto* element = document->getChildByName("Pattern");
    ASSERT_NE(element, nullptr);
    // Steps beyond the four that were read keep their default x.
    EXPECT_TRUE(element->getStringAttribute("steps").startsWith("xc~-xxx"));
    // Past the values that were read, ratchets stay 1, offsets stay 0 and gates stay empty
    // entries, so each lane is written as a full list.
    EXPECT_TRUE(element->getStringAttribute("ratchets").startsWith("1,4,2,1,1,"));
    EXPECT_TRUE(element->getStringAttribute("offsets").startsWith("0,-24,24,7,-5,0,"));
    EXPECT_TRUE(element->getStringAttribute("gates").startsWith("10,,200,,"));
    EXPECT_EQ(element->getIntAttribute("ratchetLength"), 3);
    EXPECT_EQ(element->getIntAttribute("offsetLength"), 5);
    EXPECT_EQ(element->getIntAttribute("gateLength"), 7);
    // The version stays 2 even with lanes written.
    EXPECT_EQ(document->getIntAttribute("version"), 2);

    PluginProcessor restored;
    restoreStateDocument(restored, *document);
    EXPECT_EQ(restored.getParameterSet().pattern.get(), busyLanes());
}

TEST(StepLaneState, DefaultLanesLeaveTheDocumentAsItWas)
{
    PluginProcessor processor;
    const auto fresh = stateDocumentOf(processor);
    const auto* element = fresh->getChildByName("Pattern");
    ASSERT_NE(element, nullptr);
    // With default lanes, the Pattern element carries no lane attribute.
    EXPECT_EQ(element->getNumAttributes(), 2) << "steps and levels only";

    // A document of lanes loaded over default ones, and then one without them, saves as the
    // older one did.
    PluginProcessor older;
    const auto olderDocument = stateDocumentOf(older);
    processor.getParameterSet().pattern.set(busyLanes());
    // Restoring a document without lane attributes over busy lanes resets them to defaults, so the
    // next save writes no lane attributes and its text matches the older document exactly.
    restoreStateDocument(processor, *olderDocument);
    EXPECT_EQ(stateDocumentOf(processor)->toString(), olderDocument->toString());
}

// Each row breaks one attribute in a saved document of busy lanes and restores it over present.
// The broken lane and its length keep present's values, and everything else comes from the
// document.
TEST(StepLaneState, ALaneThatDoesNotParseStaysAsItWasAndTheRestApplies)
{
    struct Row
    {
        const char* name;
        const char* attribute;
        const char* value;
        std::function<void(StepPattern&)> expected; // from the saved lanes, given the present ones
    };
    // present has non-default lanes that differ from busyLanes, so a kept lane can be told apart
    // from a loaded one.
    const auto present = []
    {
        StepPattern pattern;
        StepPatternText::readLane("3,3", StepPatternText::Lane::ratchets, pattern);
        StepPatternText::readLane("12", StepPatternText::Lane::offsets, pattern);
        StepPatternText::readLane("50", StepPatternText::Lane::gates, pattern);
        pattern.ratchetLength = 2;
        pattern.offsetLength = 1;
        pattern.gateLength = 1;
        return pattern;
    }();
    // A ratchet of 5, only two offsets, a gate of 5, a gate length of 0 and an offset length of 33
    // are all rejected. A bad length rejects its lane together with that length.
    const Row rows[] = {
        {"a ratchet of 5", "ratchets", "5,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         [&](StepPattern& p)
         {
             p.ratchets = present.ratchets;
             p.ratchetLength = present.ratchetLength;
         }},
        {"too few offsets", "offsets", "0,12",
         [&](StepPattern& p)
         {
             p.offsets = present.offsets;
             p.offsetLength = present.offsetLength;
         }},
        {"a gate of 5 %", "gates", "5,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
         [&](StepPattern& p)
         {
             p.gates = present.gates;
             p.gateLength = present.gateLength;
         }},
        {"a length of 0", "gateLength", "0",
         [&](StepPattern& p)
         {
             p.gates = present.gates;
             p.gateLength = present.gateLength;
         }},
        {"a length of 33", "offsetLength", "33",
         [&](StepPattern& p)
         {
             p.offsets = present.offsets;
             p.offsetLength = present.offsetLength;
         }},
        {"a step that is no step keeps the steps, the lanes apply", "steps", "xxq",
         [&](StepPattern& p) { p.kinds = present.kinds; }},
    };
    PluginProcessor saved;
    saved.getParameterSet().pattern.set(busyLanes());
    const auto document = stateDocumentOf(saved);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row edits its own copy of the document, so only one attribute differs per row.
        auto changed = std::make_unique<juce::XmlElement>(*document);
        changed->getChildByName("Pattern")->setAttribute(row.attribute, row.value);
        PluginProcessor restored;
        restored.getParameterSet().pattern.set(present);
        restoreStateDocument(restored, *changed);
        auto expected = busyLanes();
        row.expected(expected);
        EXPECT_EQ(restored.getParameterSet().pattern.get(), expected);
    }

    // A document without lanes loads the default ones.
    auto withoutLanes = std::make_unique<juce::XmlElement>(*document);
    auto* pattern = withoutLanes->getChildByName("Pattern");
    // Removing all six lane attributes loads default lanes even over present's non-default ones.
    for (const auto* name : {"ratchets", "offsets", "gates", "ratchetLength", "offsetLength", "gateLength"})
        pattern->removeAttribute(name);
    PluginProcessor restored;
    restored.getParameterSet().pattern.set(present);
    restoreStateDocument(restored, *withoutLanes);
    EXPECT_TRUE(restored.getParameterSet().pattern.get().hasDefaultLanes());
}
} // namespace noteweft
