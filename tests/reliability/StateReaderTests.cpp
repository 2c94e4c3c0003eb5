// Saved states that once hung the framework's XML reader: a processing instruction followed
// by text inside an element sends it round in circles, and a DOCTYPE entity can bring that
// in. Such a block must change nothing, and return.

#include "StateDocument.h"
#include "StateFixture.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock blockOfText(const juce::String& text)
{
    juce::MemoryBlock block;
    const auto utf8 = text.toRawUTF8();
    const auto length = static_cast<juce::uint32>(std::strlen(utf8));
    const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian(juce::uint32(0x21324356)),
                                   juce::ByteOrder::swapIfBigEndian(length)};
    block.append(header, sizeof(header));
    block.append(utf8, length + 1);
    return block;
}
} // namespace

TEST(StateReader, DocumentsThatWouldHangTheXmlReaderChangeNothing)
{
    const char* const documents[] = {
        R"(<Vorda-Preset version="2" key="5" algorithm="3"><?p?>x</Vorda-Preset>)",
        R"(<?xml version="1.0"?><VORDA-PARAMETERS algorithm="2"><PARAM id="gate" value="50"/>t<?xml v?>" z="1"/></VORDA-PARAMETERS>)",
        R"(<!DOCTYPE d [<!ENTITY e "<a><?p?>x</a>">]><Vorda-Preset version="2" key="5">&e;</Vorda-Preset>)",
    };

    for (const auto* document : documents)
    {
        PluginProcessor processor;
        setEverythingAwayFromDefaults(processor);
        const auto before = Snapshot::of(processor);

        const auto block = blockOfText(document);
        EXPECT_FALSE(StateDocument::applyBlock(block.getData(), static_cast<int>(block.getSize()),
                                               processor.getParameterSet()))
            << document;
        EXPECT_EQ(Snapshot::of(processor), before) << document;
    }
}

TEST(StateReader, TheDeclarationAtTheStartIsStillRead)
{
    PluginProcessor processor;
    const auto block = blockOfText(
        R"(<?xml version="1.0" encoding="UTF-8"?> <Vorda-Preset version="2" key="-9" algorithm="4"/>)");
    EXPECT_TRUE(StateDocument::applyBlock(block.getData(), static_cast<int>(block.getSize()),
                                          processor.getParameterSet()));
    EXPECT_EQ(processor.getParameterSet().randomParameters.key.load(), -9);
    EXPECT_EQ(processor.getParameterSet().algorithm.load(), 4);
}
