// Saved states that the framework's XML reader cannot take: a processing instruction followed
// by text inside an element sends it round in circles (a DOCTYPE entity can bring that in);
// text that is not well-formed UTF-8, a character reference cut short ("&#x") or an unknown
// entity whose name starts with "<" makes it read past the end; a parameter value with an exponent of ten
// digits or more overflows its number reader, and one of "nan" or "inf" is no value a parameter can hold; an
// attribute named twice is read one way by the parameter and another by the parameter tree. Such a block must
// change nothing, and return.

#include "StateFixture.h"
#include "plugin/StateDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace noteweft
{

namespace
{
/** The bytes as they stand inside the framework's envelope, with its closing zero. */
juce::MemoryBlock blockOfText(const std::string& bytes)
{
    juce::MemoryBlock block;
    const auto length = static_cast<juce::uint32>(bytes.size());
    const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian(juce::uint32(0x21324356)),
                                   juce::ByteOrder::swapIfBigEndian(length)};
    block.append(header, sizeof(header));
    block.append(bytes.c_str(), bytes.size() + 1);
    return block;
}
} // namespace

TEST(StateReader, DocumentsTheXmlReaderCannotTakeChangeNothing)
{
    const char* const documents[] = {
        R"(<Vorda-Preset version="2" key="5" algorithm="3"><?p?>x</Vorda-Preset>)",
        R"(<?xml version="1.0"?><VORDA-PARAMETERS algorithm="2"><PARAM id="gate" value="50"/>t<?xml v?>" z="1"/></VORDA-PARAMETERS>)",
        R"(<!DOCTYPE d [<!ENTITY e "<a><?p?>x</a>">]><Vorda-Preset version="2" key="5">&e;</Vorda-Preset>)",
        "<Vorda-Preset version=\"2\" key=\"5\" algorithm=\"3\"/>\xf4",
        "<Vorda-Preset version=\"2\" key=\"5\" algorithm=\"3\">x\xcf",
        "<?xml version=\"1.0\"?><Vorda-Preset version=\"2\" key=\"5\">\xe0\x89\x9a</Vorda-Preset>", // overlong
                                                                                                    // form
        R"(<Vorda-Preset version="2" key="5"><VORDA-PARAMETERS><PARAM id="gate" value="11" value="250"/></VORDA-PARAMETERS></Vorda-Preset>)",
        R"(<Vorda-Preset version="2" key="5" key="6"/>)",
        R"(<Vorda-Preset version="2" key="5"><a>&#x)",
        R"(<Vorda-Preset version="2" key="5"><a>&#)",
        R"(<Vorda-Preset version="2" key="5"><a>&#xa-P)",
        R"(<Vorda-Preset version="2" key="5"><a>x&<b c="1"/>;</a></Vorda-Preset>)",
        R"(<VORDA-PARAMETERS key="5"><PARAM id="gate&1234;" value="50"/></VORDA-PARAMETERS>)",
        R"(<Vorda-Preset version="2" key="5" algorithm="&#51"/>)",
        R"(<Vorda-Preset version="2" key="5"><VORDA-PARAMETERS><PARAM id="gate" value="1e+0001234567890"/></VORDA-PARAMETERS></Vorda-Preset>)",
        R"(<Vorda-Preset version="2" key="5"><VORDA-PARAMETERS><PARAM id="gate" value="nan"/></VORDA-PARAMETERS></Vorda-Preset>)",
        R"(<VORDA-PARAMETERS key="5"><PARAM id="velocity" value="-inf"/></VORDA-PARAMETERS>)",
        R"(<VORDA-PARAMETERS key="5"><PARAM id="speed_msec" value="1e999"/></VORDA-PARAMETERS>)",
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

TEST(StateReader, TheDeclarationAtTheStartAndCharacterReferencesAreStillRead)
{
    PluginProcessor processor;
    const auto block = blockOfText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vorda-Preset version=\"2\" key=\"-9\" "
        "algorithm=\"&#x34;\"><LinearParameters direction=\"1\">\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"
        "</LinearParameters></Vorda-Preset>");
    EXPECT_TRUE(StateDocument::applyBlock(block.getData(), static_cast<int>(block.getSize()),
                                          processor.getParameterSet()));
    EXPECT_EQ(processor.getParameterSet().randomParameters.key.load(), -9);
    EXPECT_EQ(processor.getParameterSet().algorithm.load(), 4);
    EXPECT_EQ(processor.getParameterSet().linearParameters.direction.load(),
              1); // after text of 2, 3 and 4 bytes
}

// Text that merely looks like a long exponent outside a value is read, and so are the
// predefined entities; a block that is read once is read again the same after it has been
// saved.
TEST(StateReader, WhatIsReadOnceReadsBackAfterSaving)
{
    const char* const documents[] = {
        R"(<VORDA-PARAMETERS key="2"><PARAM id="gate" value="50"/><PARAM id="x&amp;&lt;&gt;&quot;&apos;e1234567890"/></VORDA-PARAMETERS>)",
        R"(<Vorda-Preset version="2" key="5" name="take1234567890"><VORDA-PARAMETERS><PARAM id="gate" value="12.5"/></VORDA-PARAMETERS></Vorda-Preset>)",
    };

    for (const auto* document : documents)
    {
        PluginProcessor processor;
        const auto block = blockOfText(document);
        ASSERT_TRUE(StateDocument::applyBlock(block.getData(), static_cast<int>(block.getSize()),
                                              processor.getParameterSet()))
            << document;

        juce::MemoryBlock saved;
        processor.getStateInformation(saved);
        PluginProcessor readBack;
        setEverythingAwayFromDefaults(readBack);
        EXPECT_TRUE(StateDocument::applyBlock(saved.getData(), static_cast<int>(saved.getSize()),
                                              readBack.getParameterSet()))
            << document;
        EXPECT_EQ(Snapshot::of(readBack), Snapshot::of(processor)) << document;
    }
}
} // namespace noteweft
