// Saved states that the framework's XML reader cannot take: a processing instruction followed
// by text inside an element sends it round in circles (a DOCTYPE entity can bring that in);
// text that is not well-formed UTF-8, a character reference cut short ("&#x") or an unknown
// entity whose name starts with "<" makes it read past the end; a parameter value with an exponent of ten
// digits or more overflows its number reader, and one of "nan" or "inf" is no value a parameter can hold; an
// attribute named twice is read one way by the parameter and another by the parameter tree. Such a block must
// change nothing, and return.

#include "NestedDocument.h"
#include "StateFixture.h"
#include "plugin/StateDocument.h"
#include "plugin/XmlReaderGuards.h"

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

/** Applies the document as a host's saved state to a processor with every setting away from
    its defaults; returns whether it was taken, and checks that a refused one changed
    nothing. */
bool takesState(const std::string& document)
{
    PluginProcessor processor;
    setEverythingAwayFromDefaults(processor);
    const auto before = Snapshot::of(processor);
    const auto block = blockOfText(document);
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    const bool taken = StateDocument::applyBlock(block.getData(), static_cast<int>(block.getSize()),
                                                 processor.getParameterSet());
    if (!taken)
    {
        EXPECT_EQ(Snapshot::of(processor), before);
    }
    return taken;
}

juce::String whyRefused(const std::string& document)
{
    const auto block = blockOfText(document);
    juce::String reason;
    EXPECT_EQ(XmlReaderGuards::readBlock(block.getData(), static_cast<int>(block.getSize()), &reason),
              nullptr);
    return reason;
}
} // namespace

// The framework's reader recurses once per element level: a state some thousands of levels
// deep (far under the size limit) overflowed the stack and took the host down with it.
TEST(StateReader, ADocumentNestedDeeperThan32LevelsIsRefusedBeforeItIsParsed)
{
    EXPECT_FALSE(takesState(nestedDocument(30000)));
    EXPECT_EQ(whyRefused(nestedDocument(30000)), "nested more than 32 levels");
    EXPECT_EQ(whyRefused(nestedDocument(30000, "VORDA-PARAMETERS key=\"1\"")), "nested more than 32 levels");

    // The edge: 32 levels are read, 33 are not.
    EXPECT_TRUE(takesState(nestedDocument(32)));
    EXPECT_FALSE(takesState(nestedDocument(33)));
    EXPECT_EQ(whyRefused(nestedDocument(33)), "nested more than 32 levels");

    // An older document becomes the parameter tree, a level down in the document saved from
    // it: it is taken only when that document can be read back.
    const std::string older = "VORDA-PARAMETERS key=\"1\" algorithm=\"4\"";
    EXPECT_TRUE(takesState(nestedDocument(31, older)));
    EXPECT_FALSE(takesState(nestedDocument(32, older)));
    PluginProcessor processor;
    const auto block = blockOfText(nestedDocument(31, older));
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    PluginProcessor readBack;
    EXPECT_TRUE(StateDocument::applyBlock(saved.getData(), static_cast<int>(saved.getSize()),
                                          readBack.getParameterSet()));
}

// The levels are counted as the framework's reader opens them, whatever hides the markup
// from a plainer count: a "</" or "/>" inside a value or text closes nothing, and markup the
// program never writes (an attribute without "=", a value without quotes, a name that is
// not plain ASCII) is refused, as the reader would go on opening elements after it.
TEST(StateReader, NestingHiddenFromAPlainCountIsStillRefused)
{
    const auto repeated = [](const std::string& piece, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    const std::string root = R"(<Vorda-Preset version="2" key="7">)";
    const std::string documents[] = {
        root + repeated(R"(<a x="</a>">)", 30000),
        root + repeated("<a>/>", 30000),
        root + repeated("<a>]]>-->", 30000),
        root + R"(<a b")" + repeated("<c>", 30000) + "\"/>",
        root + "<a b=1>" + repeated("<c>", 30000),
        root + repeated("<a\xc2\xa0"
                        "b=\"",
                        30000),
        root + "<!-- " + repeated("<a>", 30000) + " -->" + repeated("<b>", 40),
    };
    for (const auto& document : documents)
    {
        SCOPED_TRACE(document.substr(0, 60));
        EXPECT_FALSE(takesState(document));
    }

    // What the program writes reads as before: comments, CDATA and quoted ">" included.
    EXPECT_TRUE(takesState(R"(<?xml version="1.0" encoding="UTF-8"?>

<!-- a comment --><Vorda-Preset version="2" key="7" algorithm='4'>
  <Preset name="a &gt; b /&gt; &lt;/c&gt;"/><x><![CDATA[<a><a><a>]]></x >
</Vorda-Preset>)"));
}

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
