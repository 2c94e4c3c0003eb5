// Presets in the processor: the name in the saved document, the factory presets and the
// player's preset files, with the user folder pointed at a temporary one.
#include "NestedDocument.h"
#include "StateFixture.h"
#include "TemporaryUserFolder.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"
#include "plugin/Presets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace noteweft
{

namespace
{
// Reads the preset name the parameter set holds as a plain string; the older-document checks below
// expect it to come back empty when no name applies.
juce::String presetName(PluginProcessor& processor)
{
    return processor.getParameterSet().presetName.toString();
}

// Captures the processor's whole saved state as binary, so two states can be compared byte for
// byte to show that a load changed nothing or reproduced another processor.
juce::MemoryBlock stateOf(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

} // namespace

// Loads a factory preset, then checks where the saved document puts the name and that a restore
// brings back the name, every setting and an unmodified mark.
TEST(Presets, NameIsSavedLastAndOnlyReadFromTheCurrentFormat)
{
    PluginProcessor source;
    ASSERT_TRUE(Presets::loadFactory(source.getParameterSet(), "Swung Sixteenths"));
    const auto block = stateOf(source);
    const auto document = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    ASSERT_NE(document, nullptr);
    // The root's last child element is taken, so the Preset element must be written after every
    // other part of the document.
    const auto* last = document->getChildElement(document->getNumChildElements() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getTagName(), "Preset");
    EXPECT_EQ(last->getStringAttribute("name"), "Swung Sixteenths");

    PluginProcessor restored;
    restored.setStateInformation(block.getData(), int(block.getSize()));
    EXPECT_EQ(presetName(restored), "Swung Sixteenths");
    // The snapshot comparison shows that every setting came through the round trip, not just the
    // name.
    EXPECT_EQ(Snapshot::of(restored), Snapshot::of(source));
    EXPECT_FALSE(Presets::isModified(restored.getParameterSet()));
    // Presets stay apart from the host's program interface: the processor still reports one
    // program, named Default.
    EXPECT_EQ(restored.getNumPrograms(), 1) << "presets are not host programs";
    EXPECT_EQ(restored.getProgramName(0), "Default");

    // A document written before presets, of either format, shows no name.
    for (const auto* older :
         {R"(<Vorda-Preset version="2" key="1" algorithm="3"/>)",
          R"(<VORDA-PARAMETERS key="1" algorithm="2"><Preset name="x"/></VORDA-PARAMETERS>)"})
    {
        // Each older text is parsed and turned into binary as a host would hand it back. The first
        // is a versioned root without a Preset element. The second is an unversioned tree whose
        // Preset child must be ignored.
        juce::MemoryBlock olderBlock;
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(older), olderBlock);
        restored.setStateInformation(olderBlock.getData(), int(olderBlock.getSize()));
        // restored still held a name from the restore above, so an empty result shows that loading
        // an older document clears the name instead of keeping it.
        EXPECT_EQ(presetName(restored), "") << older;
    }
}

// Walks every factory preset, then checks that the presets together reach three orders, three
// speed types and each non-default feature counted below.
TEST(Presets, FactoryPresetsCoverEveryControlAndHoldTheirOwnKey)
{
    const auto& names = FactoryPresets::names();
    ASSERT_GE(names.size(), 12);
    EXPECT_EQ(names[0], "Init");
    // A set of the names has the list's size only when no name appears twice.
    EXPECT_EQ(std::set<juce::String>(names.begin(), names.end()).size(), std::size_t(names.size()));
    // A lower-case lookup of Init gives null, so lookups match case exactly.
    EXPECT_EQ(FactoryPresets::document("init"), nullptr) << "names match exactly";

    std::set<int> orders, speedTypes;
    bool octaves = false, swing = false, latch = false, pattern = false, keys = false;
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        PluginProcessor processor;
        auto& set = processor.getParameterSet();
        // The key is set to 77 again after every setting is moved, so whatever that call does to
        // it, the key is 77 when the preset loads; the Init check below depends on this.
        set.randomParameters.key.store(77);
        setEverythingAwayFromDefaults(processor);
        set.randomParameters.key.store(77);
        ASSERT_TRUE(Presets::loadFactory(set, name));
        EXPECT_EQ(presetName(processor), name);
        EXPECT_FALSE(Presets::isModified(set));

        // The same preset on a processor with other settings leaves it the same.
        PluginProcessor fresh;
        // A second processor with only the same key must end up identical after the same preset,
        // so a preset load leaves no trace of the settings before it.
        fresh.getParameterSet().randomParameters.key.store(77);
        ASSERT_TRUE(Presets::loadFactory(fresh.getParameterSet(), name));
        EXPECT_EQ(Snapshot::of(fresh), Snapshot::of(processor));

        if (name == "Init")
            EXPECT_EQ(set.randomParameters.key.load(), 77) << "Init keeps the present key";
        else
            EXPECT_NE(set.randomParameters.key.load(), 77) << "a preset brings its own key";

        // These sets and flags gather coverage over the whole list: each feature needs just one
        // preset that shows it.
        orders.insert(set.algorithm.load());
        speedTypes.insert(set.speedType->getIndex());
        octaves |= set.octaves->get() > 1;
        swing |= set.swing->get() > 50.0f;
        latch |= set.latch->get();
        // The pattern counts as used when either its steps differ from a default StepPattern or
        // its length differs from the default length.
        pattern |=
            !(set.pattern.get() == StepPattern()) || set.patternLength->get() != StepPattern::defaultLength;
        keys |= set.velocitySource->getIndex() == 1;
    }
    // Three distinct values of each must appear across the presets.
    EXPECT_EQ(orders.size(), 3u);
    EXPECT_EQ(speedTypes.size(), 3u);
    EXPECT_TRUE(octaves && swing && latch && pattern && keys);

    // Init is a fresh instance's settings.
    PluginProcessor init, fresh;
    setEverythingAwayFromDefaults(init);
    // The key is copied from the fresh instance because Init keeps the present key; without the
    // copy the snapshots would differ in the key alone.
    init.getParameterSet().randomParameters.key.store(fresh.getParameterSet().randomParameters.key.load());
    ASSERT_TRUE(Presets::loadFactory(init.getParameterSet(), "Init"));
    EXPECT_EQ(Snapshot::of(init), Snapshot::of(fresh));
}

// The modified mark follows the current values, not a record of edits: moving gate to 80 sets the
// mark, and moving it back to its preset value clears it.
TEST(Presets, ChangingAControlMarksThePresetUntilItIsChangedBack)
{
    PluginProcessor processor;
    auto& set = processor.getParameterSet();
    // With no preset loaded, nothing counts as modified.
    EXPECT_FALSE(Presets::isModified(set)) << "no preset loaded";
    ASSERT_TRUE(Presets::loadFactory(set, "Latched Chord"));
    const auto before = set.gate->get();
    set.gate->setValueNotifyingHost(set.gate->convertTo0to1(80.0f));
    EXPECT_TRUE(Presets::isModified(set));
    set.gate->setValueNotifyingHost(set.gate->convertTo0to1(before));
    EXPECT_FALSE(Presets::isModified(set));
    // A stored setting that is not a host parameter, here zigzag, also sets the mark.
    set.linearParameters.zigzag.store(true);
    EXPECT_TRUE(Presets::isModified(set));
    EXPECT_EQ(presetName(processor), "Latched Chord") << "the name stays, marked";
}

TEST(Presets, UserPresetRoundTripsThroughItsFile)
{
    TemporaryUserFolder user;
    const auto folder = Presets::userFolder();
    EXPECT_EQ(folder, user.root().getChildFile("config/Quillmark/Noteweft/Presets"));

    PluginProcessor source;
    setEverythingAwayFromDefaults(source);
    // The file name without its extension becomes the preset name: saving names the preset My
    // Sound and clears the modified mark.
    const auto file = folder.getChildFile(juce::String("My Sound") + Presets::fileExtension);
    juce::String error;
    ASSERT_TRUE(Presets::saveFile(source.getParameterSet(), file, error)) << error;
    EXPECT_EQ(presetName(source), "My Sound");
    EXPECT_FALSE(Presets::isModified(source.getParameterSet()));
    EXPECT_TRUE(file.loadFileAsString().contains("<Preset name=\"My Sound\""));

    PluginProcessor loaded;
    ASSERT_TRUE(Presets::loadFile(loaded.getParameterSet(), file, error)) << error;
    EXPECT_EQ(Snapshot::of(loaded), Snapshot::of(source));
    EXPECT_EQ(presetName(loaded), "My Sound");
    // Byte-equal states show that loading the file reproduces the source's whole document, the
    // name included.
    EXPECT_EQ(stateOf(loaded), stateOf(source));
    EXPECT_FALSE(Presets::isModified(loaded.getParameterSet()));

    // Without XDG_CONFIG_HOME the folder is under ~/.config.
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Presets::userFolder(), user.root().getChildFile(".config/Quillmark/Noteweft/Presets"));
}

// Every case must fail with a single-line error of the form "file name: reason", and must leave
// the state, the name and the modified mark exactly as they were.
TEST(Presets, AFileThatIsNotAPresetChangesNothing)
{
    TemporaryUserFolder user;
    const auto folder = user.root();
    struct Case
    {
        const char* name;
        const char* text; // nullptr: a file that cannot be read
        const char* reason;
    };
    // Thirty thousand levels of nesting, far beyond the 32 levels the expected reason names.
    const auto deeplyNested = nestedDocument(30000);
    const Case cases[] = {
        {"deeply nested", deeplyNested.c_str(), "it is nested more than 32 levels"},
        {"malformed", "<Vorda-Preset version=\"2\"><VORDA-PARAMETERS>", "not a well-formed XML"},
        {"not XML", "speed=1/16\n", "not a well-formed XML"},
        {"empty", "", "not a well-formed XML"},
        {"foreign", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "not a Noteweft preset"},
        {"another version", "<Vorda-Preset version=\"3\"><VORDA-PARAMETERS/></Vorda-Preset>", "version 3"},
        {"older unversioned state", "<VORDA-PARAMETERS key=\"1\" algorithm=\"2\"/>", "not a Noteweft preset"},
        {"no parameters", "<Vorda-Preset version=\"2\" key=\"1\"/>", "no parameters"},
        {"unreadable value",
         "<Vorda-Preset version=\"2\"><VORDA-PARAMETERS><PARAM id=\"gate\" value=\"nan\"/></VORDA-PARAMETERS>"
         "</Vorda-Preset>",
         "not a well-formed XML"},
        {"bad pattern",
         "<Vorda-Preset version=\"2\"><VORDA-PARAMETERS/><Pattern steps=\"xyz\"/></Vorda-Preset>",
         "step pattern"},
        {"unreadable", nullptr, "cannot be read"},
        {"missing", nullptr, "no such file"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        auto& set = processor.getParameterSet();
        // Each case starts from a loaded preset with gate moved, so the preset is marked modified;
        // a failed load must keep that mark.
        ASSERT_TRUE(Presets::loadFactory(set, "As Played"));
        set.gate->setValueNotifyingHost(0.2f);
        const auto before = stateOf(processor);

        const auto file = folder.getChildFile(juce::String(c.name) + Presets::fileExtension);
        // A null text means the file is made unreadable or left absent; the missing case writes
        // nothing, so no file exists at that path.
        if (c.text != nullptr)
            ASSERT_TRUE(file.replaceWithText(c.text));
        else if (juce::String(c.name) == "unreadable")
        {
            // A valid preset is written first so that the failure can only come from permissions;
            // then every permission bit is removed.
            ASSERT_TRUE(
                file.replaceWithText("<Vorda-Preset version=\"2\"><VORDA-PARAMETERS/></Vorda-Preset>"));
            ::chmod(file.getFullPathName().toRawUTF8(), 0);
            if (::geteuid() == 0) // root reads it anyway: a folder in its place cannot be read
            {
                file.deleteFile();
                file.createDirectory();
            }
        }

        juce::String error;
        EXPECT_FALSE(Presets::loadFile(set, file, error));
        // The error must start with the file's name followed by a colon and a space.
        EXPECT_TRUE(error.startsWith(file.getFileName() + ": ")) << error;
        EXPECT_TRUE(error.contains(c.reason)) << error;
        EXPECT_FALSE(error.containsChar('\n'));
        EXPECT_EQ(stateOf(processor), before);
        EXPECT_EQ(presetName(processor), "As Played");
        EXPECT_TRUE(Presets::isModified(set));
    }
}
} // namespace noteweft
