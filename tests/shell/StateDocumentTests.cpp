/*
 * Checks how the processor writes and reads its saved state block. A save restored into a new
 * processor must reproduce the same state and the same bytes. The block must have a fixed header,
 * a length, single-line text and a closing zero, and the root's attributes and children must come
 * in a set order. Tables of documents, boolean texts and broken blocks then fix the reading rules.
 * Each case starts from a Base processor and compares its Snapshot before and after restoring.
 */
#include "StateFixture.h"

#include <gtest/gtest.h>

namespace noteweft
{

namespace
{
// Every document passed here must be well-formed XML, because the parsed element is dereferenced
// directly before the JUCE helper wraps it in the binary block form.
juce::MemoryBlock blockFor(const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), block);
    return block;
}

// Hands the block to the processor as a host would, with its data pointer and its byte count.
void restore(PluginProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

/** The state of a processor whose values all differ from the start values. */
struct Base
{
    Base() { setEverythingAwayFromDefaults(processor); }
    PluginProcessor processor;
    Snapshot before() { return Snapshot::of(processor); }
};
} // namespace

// A second save must equal the first byte for byte, which shows that nothing is lost on reading
// and that the written bytes depend only on the restored state.
TEST(StateDocument, RoundTripRestoresEverythingByteForByte)
{
    Base source;
    juce::MemoryBlock saved;
    source.processor.getStateInformation(saved);

    PluginProcessor target;
    restore(target, saved);
    EXPECT_EQ(Snapshot::of(target), source.before());

    juce::MemoryBlock savedAgain;
    target.getStateInformation(savedAgain);
    EXPECT_EQ(saved, savedAgain);
}

TEST(StateDocument, BlockLayoutAndDocumentOrder)
{
    // Key -3 is set so that the root's key attribute shows a negative number written as text.
    Base source;
    source.processor.getParameterSet().randomParameters.key.store(-3);
    juce::MemoryBlock saved;
    source.processor.getStateInformation(saved);

    // Bytes 0-3 hold a fixed magic word and bytes 4-7 a little-endian length, followed by the text
    // and one zero byte; a 100-byte block therefore stores 91, its size minus the 8 header bytes
    // and the closing zero.
    const auto* bytes = static_cast<const std::uint8_t*>(saved.getData());
    ASSERT_GT(saved.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), saved.getSize() - 9);
    EXPECT_EQ(bytes[saved.getSize() - 1], 0);

    // The text starts at byte 8 and runs for the stored length, so the closing zero is left out of
    // it.
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes + 8),
                                             static_cast<int>(saved.getSize() - 9));
    // The whole document is written on a single line.
    EXPECT_FALSE(text.containsChar('\n'));

    auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Vorda-Preset");
    // There must be exactly three root attributes in the order version, key, algorithm; the
    // algorithm value 4 comes from the state that Base sets up.
    ASSERT_EQ(root->getNumAttributes(), 3);
    EXPECT_EQ(root->getAttributeName(0), "version");
    EXPECT_EQ(root->getAttributeValue(0), "2");
    EXPECT_EQ(root->getAttributeName(1), "key");
    EXPECT_EQ(root->getAttributeValue(1), "-3");
    EXPECT_EQ(root->getAttributeName(2), "algorithm");
    EXPECT_EQ(root->getAttributeValue(2), "4");

    juce::StringArray children;
    for (auto* child : root->getChildIterator())
        children.add(child->getTagName());
    EXPECT_EQ(children, juce::StringArray({"VORDA-PARAMETERS", "RandomParameters", "LinearParameters",
                                           "SpiralParameters", "Pattern", "Preset"}));

    // The parameter tree child holds 17 entries.
    EXPECT_EQ(root->getChildByName("VORDA-PARAMETERS")->getNumChildElements(), 17);
    const auto* linear = root->getChildByName("LinearParameters");
    EXPECT_EQ(linear->getAttributeName(0), "direction");
    EXPECT_EQ(linear->getAttributeName(1), "zigzag");
    EXPECT_EQ(linear->getAttributeName(2), "restart");
    EXPECT_EQ(linear->getAttributeName(3), "order");
    // A true zigzag is written as "1".
    EXPECT_EQ(linear->getAttributeValue(1), "1");
    const auto* spiral = root->getChildByName("SpiralParameters");
    EXPECT_EQ(spiral->getAttributeName(0), "direction");
    EXPECT_EQ(spiral->getAttributeName(1), "start_position");
    EXPECT_EQ(root->getChildByName("RandomParameters")->getAttributeValue(0), "1");
}

// Each case pairs a document with the change it should make to a Base snapshot; a case whose
// applied flag is false must leave everything untouched, pattern included.
TEST(StateDocument, ReadingRules)
{
    struct Case
    {
        const char* name;
        const char* document;
        std::function<void(Snapshot&)> expectedChange; // applied to the state before
        bool applied = true; // a document that is read loads the default pattern unless it has one
    };

    // Root names match in any letter case. A current root is read only when its version is exactly
    // 2, while a VORDA-PARAMETERS root is read as the older, unversioned format. Algorithm numbers
    // 1 and 2 are converted in both formats.
    const Case cases[] = {
        {"root name in other letter case, no children",
         R"(<vorda-preset version="2" key="7" algorithm="3"/>)",
         [](Snapshot& s)
         {
             s.key = 7;
             s.algorithm = 3;
         }},
        {"version 1 is ignored", R"(<Vorda-Preset version="1" key="7"><LinearParameters/></Vorda-Preset>)",
         [](Snapshot&) {}, false},
        {"version 3 is ignored", R"(<Vorda-Preset version="3" key="7"><LinearParameters/></Vorda-Preset>)",
         [](Snapshot&) {}, false},
        {"no version is ignored", R"(<Vorda-Preset key="7"><LinearParameters/></Vorda-Preset>)",
         [](Snapshot&) {}, false},
        {"empty children reset their values, missing algorithm is 0, missing key stays",
         R"(<Vorda-Preset version="2"><linearparameters/><SpiralParameters/><RandomParameters/></Vorda-Preset>)",
         [](Snapshot& s)
         {
             // An empty child resets its values to their start values, while a key attribute that
             // is missing keeps the key.
             s.linearDirection = 0;
             s.zigzag = false;
             s.restart = false;
             s.order = 0;
             s.spiralDirection = 0;
             // The start position resets to 1, not 0.
             s.startPosition = 1;
             s.replace = false;
             // A missing algorithm attribute reads as 0.
             s.algorithm = 0;
         }},
        {"negative key", R"(<Vorda-Preset version="2" key="-42" algorithm="4"/>)",
         [](Snapshot& s) { s.key = -42; }},
        {"key that is not a number", R"(<Vorda-Preset version="2" key="x12" algorithm="4"/>)",
         [](Snapshot& s) { s.key = 0; }},
        {"key with trailing text", R"(<Vorda-Preset version="2" key="99abc" algorithm="4"/>)",
         [](Snapshot& s) { s.key = 99; }},
        {"children with values",
         R"(<Vorda-Preset version="2" key="5" algorithm="0"><LinearParameters direction="0" zigzag="0" restart="T"/><SpiralParameters direction="2" start_position="1"/></Vorda-Preset>)",
         [](Snapshot& s)
         {
             // Key "x12" reads as 0 and "99abc" as 99, so only leading digits count; restart "T"
             // reads as true.
             s.key = 5;
             s.algorithm = 0;
             s.linearDirection = 0;
             s.zigzag = false;
             s.restart = true;
             s.order = 0;
             s.spiralDirection = 2;
             s.startPosition = 1;
         }},
        {"first of two children wins",
         R"(<Vorda-Preset version="2" algorithm="4"><SpiralParameters direction="1"/><SpiralParameters direction="2"/></Vorda-Preset>)",
         [](Snapshot& s)
         {
             // With two SpiralParameters children, only the first is read.
             s.spiralDirection = 1;
             s.startPosition = 1;
         }},
        {"unknown numbers are stored as they are",
         R"(<Vorda-Preset version="2" algorithm="9"><SpiralParameters direction="7" start_position="5"/></Vorda-Preset>)",
         [](Snapshot& s)
         {
             s.algorithm = 9;
             s.spiralDirection = 7;
             s.startPosition = 5;
         }},
        {"current format, older algorithm 1 is Linear ascending whatever the Linear child says",
         R"(<Vorda-Preset version="2" algorithm="1"><LinearParameters direction="1" zigzag="1"/></Vorda-Preset>)",
         [](Snapshot& s)
         {
             // Older algorithm 1 becomes 3 with Linear reset to ascending, so the child's
             // direction 1 and zigzag 1 are discarded.
             s.algorithm = 3;
             s.linearDirection = 0;
             s.zigzag = false;
             s.restart = false;
             s.order = 0;
         }},
        {"unversioned, older algorithm 2 is Linear descending",
         R"(<VORDA-PARAMETERS key="99" algorithm="2"><LinearParameters direction="0" zigzag="1"/></VORDA-PARAMETERS>)",
         [](Snapshot& s)
         {
             s.key = 99;
             s.algorithm = 3;
             // Older algorithm 2 becomes 3 with Linear direction 1 and zigzag off, again
             // overriding the child.
             s.linearDirection = 1;
             s.zigzag = false;
         }},
        {"unversioned, older algorithm 1 is Linear ascending",
         R"(<VORDA-PARAMETERS algorithm="1"><LinearParameters direction="1" zigzag="1"/></VORDA-PARAMETERS>)",
         [](Snapshot& s)
         {
             s.algorithm = 3;
             s.linearDirection = 0;
             s.zigzag = false;
         }},
        {"unversioned, algorithm 4 stays and the Linear child applies",
         R"(<vorda-parameters algorithm="4"><LinearParameters direction="0"/></vorda-parameters>)",
         [](Snapshot& s)
         {
             // Algorithm 4 is not an older number, so it is kept and the Linear child's direction
             // applies.
             s.algorithm = 4;
             s.linearDirection = 0;
             s.zigzag = false;
         }},
        {"unversioned without attributes selects algorithm 0", R"(<VORDA-PARAMETERS/>)",
         [](Snapshot& s) { s.algorithm = 0; }},
        {"unknown root", R"(<Other version="2" key="1" algorithm="3"/>)", [](Snapshot&) {}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Base base;
        auto expected = base.before();
        c.expectedChange(expected);
        // A document that is read loads the default pattern when it carries none, so the expected
        // pattern resets.
        if (c.applied)
            expected.pattern = StepPattern{};
        restore(base.processor, blockFor(c.document));
        auto actual = Snapshot::of(base.processor);
        actual.parameters = expected.parameters; // parameter values are checked separately
        EXPECT_EQ(actual, expected);
    }
}

// A text counts as true when, after leading spaces, it starts with 1, y, Y, t or T. So " 1" and
// "true" are true, while "", "n", "x1" and "-1" are false.
TEST(StateDocument, BooleanTexts)
{
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"y", true},  {"Y", true},    {"t", true},
                                                  {"T", true}, {" 1", true}, {"true", true}, {"0", false},
                                                  {"", false}, {"n", false}, {"x1", false},  {"-1", false}};
    for (const auto& [text, expected] : cases)
    {
        Base base;
        // The flag is first set to the opposite of the expected result, so a reader that left it
        // alone would fail every case.
        base.processor.getParameterSet().randomParameters.replace.store(!expected);
        restore(base.processor,
                blockFor(juce::String(R"(<Vorda-Preset version="2"><RandomParameters replace=")") + text +
                         "\"/></Vorda-Preset>"));
        EXPECT_EQ(base.processor.getParameterSet().randomParameters.replace.load(), expected)
            << "'" << text << "'";
    }
}

TEST(StateDocument, ParameterTreeChildSetsParametersAndItsAbsenceKeepsThem)
{
    Base base;
    const auto before = base.before();
    // A document without a parameter tree child leaves every parameter as it was.
    restore(base.processor, blockFor(R"(<Vorda-Preset version="2" algorithm="4"/>)"));
    EXPECT_EQ(Snapshot::of(base.processor).parameters, before.parameters);

    PluginProcessor fresh;
    juce::MemoryBlock defaults;
    fresh.getStateInformation(defaults);
    // A full document from a fresh processor brings every parameter back to its start value, with
    // gate at 100.
    restore(base.processor, defaults);
    EXPECT_EQ(Snapshot::of(base.processor).parameters, Snapshot::of(fresh).parameters);
    EXPECT_FLOAT_EQ(base.processor.getParameterSet().gate->get(), 100.0f);
}

// Each malformed block must leave the whole snapshot unchanged, pattern included.
TEST(StateDocument, BrokenBlocksChangeNothing)
{
    Base valid;
    juce::MemoryBlock good;
    valid.processor.getStateInformation(good);
    const auto* goodBytes = static_cast<const char*>(good.getData());

    // Writes a signed length into bytes 4-7 in little-endian order; -5 becomes the bytes FB FF FF
    // FF.
    auto withLength = [&](std::int32_t length)
    {
        juce::MemoryBlock block(good);
        auto* bytes = static_cast<char*>(block.getData());
        const auto value = static_cast<std::uint32_t>(length);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return block;
    };
    // Replacing the first byte breaks the magic word.
    auto withMagic = [&](std::uint8_t firstByte)
    {
        juce::MemoryBlock block(good);
        static_cast<std::uint8_t*>(block.getData())[0] = firstByte;
        return block;
    };
    // Builds a block in the saved layout around arbitrary text: four leading bytes, the text's
    // byte length, then the text with its closing zero.
    auto rawText = [](const char* text)
    {
        juce::MemoryBlock block;
        block.append("VC2!", 4);
        const auto length = static_cast<std::uint32_t>(std::strlen(text));
        const char lengthBytes[] = {static_cast<char>(length & 0xff), static_cast<char>((length >> 8) & 0xff),
                                    static_cast<char>((length >> 16) & 0xff),
                                    static_cast<char>(length >> 24)};
        block.append(lengthBytes, 4);
        block.append(text, std::strlen(text) + 1);
        return block;
    };

    // "truncated" keeps the original length field but only half the bytes; the last three cases
    // have a correct header around text that does not parse.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", juce::MemoryBlock()},
        {"eight bytes", juce::MemoryBlock(goodBytes, 8)},
        {"wrong magic", withMagic('X')},
        {"negative length", withLength(-5)},
        {"zero length", withLength(0)},
        {"truncated", juce::MemoryBlock(goodBytes, good.getSize() / 2)},
        {"not XML", rawText("this is not xml at all")},
        {"unclosed element", rawText(R"(<Vorda-Preset version="2" key="1" algorithm="3">)")},
        {"binary noise", rawText("\x01\x02<\xff\xfe>")},
    };

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE(name);
        Base base;
        const auto before = base.before();
        restore(base.processor, block);
        EXPECT_EQ(Snapshot::of(base.processor), before);
    }

    Base base; // a null pointer with a size changes nothing either
    const auto before = base.before();
    base.processor.setStateInformation(nullptr, 100);
    EXPECT_EQ(Snapshot::of(base.processor), before);
}
} // namespace noteweft
