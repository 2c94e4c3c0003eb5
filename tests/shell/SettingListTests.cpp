// The setting list against the processor it describes: every host parameter and stored
// setting goes through the saved document (both formats) and into the engine's snapshot.
#include "plugin/PluginProcessor.h"
#include "plugin/SettingList.h"
#include "plugin/StateDocument.h"

#include <gtest/gtest.h>

#include <memory>

namespace noteweft
{

namespace
{
/** A value of the setting other than its start value. */
std::int64_t otherValue(const StoredSettingDescription& setting)
{
    // A flag flips, and a choice setting takes its last choice, or its first when the last is
    // already the start value. A large number takes a fixed negative value. Any other number takes
    // its start value plus 7, so a start of 4 gives 11.
    if (setting.kind == StoredKind::flag)
        return setting.startValue == 0 ? 1 : 0;
    if (!setting.choices.empty())
        return setting.choices.back().value != setting.startValue ? setting.choices.back().value
                                                                  : setting.choices.front().value;
    return setting.kind == StoredKind::largeNumber ? -1234567890123 : setting.startValue + 7;
}

/** Sets a host parameter to a value away from its default (normalised 0.2 or 0.8). */
void moveAwayFromDefault(juce::RangedAudioParameter& parameter)
{
    // Normalised 0.2 or 0.8 lies on the other side of 0.5 from the default, so a default of 0.5
    // moves to 0.2 and a default of 0.0 moves to 0.8.
    parameter.setValueNotifyingHost(parameter.getDefaultValue() < 0.5f ? 0.8f : 0.2f);
}

juce::RangedAudioParameter& parameterOf(PluginProcessor& processor,
                                        const HostParameterDescription& description)
{
    auto* parameter = processor.getParameterSet().getTree().getParameter(description.id);
    EXPECT_NE(parameter, nullptr) << description.id;
    return *parameter;
}

/** Every host parameter and stored setting away from its start value. */
void setEverythingElse(PluginProcessor& processor)
{
    // Array settings, which hold the step pattern, are left alone here; their own test covers
    // them.
    for (const auto& description : hostParameterList())
        moveAwayFromDefault(parameterOf(processor, description));
    for (const auto& setting : storedSettingList())
        if (setting.kind != StoredKind::array)
            setting.setting(processor.getParameterSet()).storeNumber(otherValue(setting));
}

std::unique_ptr<juce::XmlElement> savedDocument(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

void restore(PluginProcessor& processor, const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(document, block);
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

const juce::XmlElement* elementOf(const juce::XmlElement& root, const StoredSettingDescription& setting)
{
    // A setting with no element name is an attribute of the root; otherwise it sits on the named
    // child, and the lookup gives null when that child is absent.
    return setting.element == nullptr ? &root : root.getChildByName(setting.element);
}

/** Expects the processor's values, and what its engine snapshot holds, to be those of
    `expected`. */
void expectSameSettings(PluginProcessor& actual, PluginProcessor& expected)
{
    auto& set = actual.getParameterSet();
    // The snapshot is taken once from the actual processor, so each check compares what the
    // processor holds with what its engine would be handed.
    const auto snapshot = set.engineSettings();
    for (const auto& description : hostParameterList())
    {
        SCOPED_TRACE(description.id);
        // The expected processor supplies each value, and both the actual processor's reading and
        // its snapshot must equal it.
        const auto value = description.read(expected.getParameterSet());
        EXPECT_EQ(description.read(set), value);
        EXPECT_EQ(description.fromEngine(snapshot), value) << "the engine reads another value";
    }
    for (const auto& setting : storedSettingList())
    {
        if (setting.kind == StoredKind::array)
            continue;
        SCOPED_TRACE(setting.name);
        const auto value = setting.setting(expected.getParameterSet()).loadNumber();
        EXPECT_EQ(setting.setting(set).loadNumber(), value);
        EXPECT_EQ(setting.fromEngine(snapshot), value) << "the engine reads another value";
    }
}
} // namespace

// Checks that each entry has all its functions, that the engine's defaults match a new instance,
// and that changing any one entry moves its own engine field and no other.
TEST(SettingList, EveryEntryHasItsPlaceInTheProcessorTheDocumentAndTheEngine)
{
    for (const auto& description : hostParameterList())
    {
        SCOPED_TRACE(description.id);
        EXPECT_TRUE(description.create != nullptr && description.read != nullptr);
        EXPECT_TRUE(description.toEngine != nullptr && description.fromEngine != nullptr)
            << "no engine field";
    }
    for (const auto& setting : storedSettingList())
    {
        SCOPED_TRACE(setting.name);
        EXPECT_TRUE(setting.write != nullptr && setting.read != nullptr) << "not saved";
        EXPECT_TRUE(setting.handOver != nullptr) << "no engine field";
        // An array (the step pattern) comes with a round trip of its own, below.
        if (setting.kind == StoredKind::array)
            continue;
        EXPECT_TRUE(setting.setting != nullptr && setting.fromEngine != nullptr);
        EXPECT_NE(setting.name, nullptr) << "no saved name";
        // Looking the entry up by its element and name must give back this very entry.
        EXPECT_EQ(findStoredSetting(setting.element, setting.name), &setting) << "saved twice in one place";
    }

    // Each entry sets its own engine field and no other, and the engine's own defaults are
    // those of a new instance.
    PluginProcessor fresh;
    const auto base = fresh.getParameterSet().engineSettings();
    const EngineSettings engineDefaults;
    for (const auto& setting : storedSettingList())
    {
        // Settings that start random are skipped, because a new instance picks their value and it
        // need not match the engine's default.
        if (!setting.startsRandom && setting.kind != StoredKind::array)
        {
            EXPECT_EQ(setting.fromEngine(engineDefaults), setting.fromEngine(base)) << setting.name;
        }
    }
    for (const auto& description : hostParameterList())
        EXPECT_EQ(description.fromEngine(engineDefaults), description.fromEngine(base)) << description.id;

    // The entry arrives as an untyped pointer, so stored settings and host parameters, which are
    // different types, can both be excluded by address.
    const auto expectOnlyChanged = [&](const EngineSettings& changed, const void* entry)
    {
        for (const auto& setting : storedSettingList())
        {
            if (&setting != entry && setting.kind != StoredKind::array)
            {
                EXPECT_EQ(setting.fromEngine(changed), setting.fromEngine(base)) << setting.name;
            }
        }
        for (const auto& description : hostParameterList())
        {
            if (&description != entry)
            {
                EXPECT_EQ(description.fromEngine(changed), description.fromEngine(base)) << description.id;
            }
        }
    };
    for (const auto& setting : storedSettingList())
    {
        if (setting.kind == StoredKind::array)
            continue;
        SCOPED_TRACE(setting.name);
        PluginProcessor one;
        auto& set = one.getParameterSet();
        // Each processor copies the fresh instance's key, so settings that start random match base
        // and only the changed entry can differ.
        set.randomParameters.key.store(fresh.getParameterSet().randomParameters.key.load());
        setting.setting(set).storeNumber(otherValue(setting));
        const auto changed = set.engineSettings();
        // The engine field must read back the very number that was stored.
        EXPECT_EQ(setting.fromEngine(changed), otherValue(setting));
        expectOnlyChanged(changed, &setting);
    }
    for (const auto& description : hostParameterList())
    {
        SCOPED_TRACE(description.id);
        PluginProcessor one;
        auto& set = one.getParameterSet();
        set.randomParameters.key.store(fresh.getParameterSet().randomParameters.key.load());
        moveAwayFromDefault(parameterOf(one, description));
        const auto changed = set.engineSettings();
        // Host parameters are only required to differ from base, since the value reaching the
        // engine depends on each parameter's range.
        EXPECT_NE(description.fromEngine(changed), description.fromEngine(base));
        expectOnlyChanged(changed, &description);
    }
}

TEST(SettingList, EverySettingRoundTripsThroughTheCurrentDocument)
{
    PluginProcessor source;
    setEverythingElse(source);
    const auto document = savedDocument(source);
    ASSERT_NE(document, nullptr);

    // Each stored setting is written where the list says, as its own text.
    for (const auto& setting : storedSettingList())
    {
        if (setting.kind == StoredKind::array)
            continue;
        SCOPED_TRACE(setting.name);
        const auto* element = elementOf(*document, setting);
        ASSERT_NE(element, nullptr) << "no saved element";
        // Each attribute must hold exactly the text savedText gives for the moved value.
        EXPECT_EQ(element->getStringAttribute(setting.name),
                  StateDocument::savedText(setting, otherValue(setting)));
    }

    PluginProcessor target;
    restore(target, *document);
    expectSameSettings(target, source);

    // Stored numbers stay numbers: an algorithm number that names nothing is kept and saved
    // as it came.
    for (const int unknown : {5, -1})
    {
        // Each value goes through a save, a restore and a second save, and must come out unchanged
        // both in the loaded setting and in the new document.
        source.getParameterSet().algorithm.store(unknown);
        restore(target, *savedDocument(source));
        EXPECT_EQ(target.getParameterSet().algorithm.load(), unknown);
        EXPECT_EQ(savedDocument(target)->getIntAttribute("algorithm"), unknown);
    }
}

TEST(SettingList, AMissingAttributeOrParameterReadsAsTheListSays)
{
    PluginProcessor source;
    setEverythingElse(source);

    for (const auto& setting : storedSettingList())
    {
        if (setting.kind == StoredKind::array)
            continue; // the pattern's own test covers a missing element or attribute
        SCOPED_TRACE(setting.name);
        // Each setting is tested twice: without its attribute, and, when it lives in a child
        // element, without that whole element.
        for (const bool wholeElement : {false, true})
        {
            if (wholeElement && setting.element == nullptr)
                continue;
            auto document = savedDocument(source);
            auto* element = const_cast<juce::XmlElement*>(elementOf(*document, setting));
            if (wholeElement)
                document->removeChildElement(element, true);
            else
                element->removeAttribute(setting.name);

            PluginProcessor target;
            // The target is moved away from its start values first, so a value that is kept can be
            // told apart from one that is reset.
            setEverythingElse(target);
            restore(target, *document);
            // A missing element keeps the target's moved value. A missing attribute keeps it only
            // for keepsValue settings and resets the others to their start value. With a start of
            // 4, a reset setting reads 4 and a kept one reads 11.
            const auto expected = wholeElement || setting.ifMissing == IfMissing::keepsValue
                                      ? otherValue(setting)
                                      : setting.startValue;
            EXPECT_EQ(setting.setting(target.getParameterSet()).loadNumber(), expected)
                << (wholeElement ? "without its element" : "without its attribute");
        }
    }

    // A parameter added after the first release that the tree lacks was saved before it
    // existed: it loads its default.
    for (const auto& description : hostParameterList())
    {
        if (!description.addedAfterFirstRelease)
            continue;
        SCOPED_TRACE(description.id);
        auto document = savedDocument(source);
        auto* tree = document->getChildByName(ParameterSet::treeType);
        ASSERT_NE(tree, nullptr);
        tree->removeChildElement(tree->getChildByAttribute("id", description.id), true);

        PluginProcessor target;
        setEverythingElse(target);
        restore(target, *document);
        auto& parameter = parameterOf(target, description);
        // getValue is normalised, so it is compared with the normalised default.
        EXPECT_EQ(parameter.getValue(), parameter.getDefaultValue());
    }
}

TEST(SettingList, TheOlderDocumentCarriesWhatTheListSaysItDoes)
{
    // An unversioned document as older versions wrote it: the parameter tree as the root, and
    // the settings the list marks as carried, in their places.
    PluginProcessor source;
    setEverythingElse(source);
    // A copy of the tree's state becomes the whole unversioned document, with the tree as its
    // root.
    auto older = source.getParameterSet().getTree().copyState().createXml();
    ASSERT_NE(older, nullptr);
    for (const auto& setting : storedSettingList())
    {
        if (!setting.readFromOlderFormat || setting.kind == StoredKind::array)
            continue;
        // Settings with no element go on the root, and a child element that is missing is created.
        auto* element = setting.element == nullptr ? older.get() : older->getChildByName(setting.element);
        if (element == nullptr)
            element = older->createNewChildElement(setting.element);
        element->setAttribute(setting.name, StateDocument::savedText(setting, otherValue(setting)));
    }

    PluginProcessor target;
    PluginProcessor untouched;
    // untouched shares the target's key, so settings the older format does not carry, random ones
    // included, can be expected to equal a new instance's.
    untouched.getParameterSet().randomParameters.key.store(
        target.getParameterSet().randomParameters.key.load());
    restore(target, *older);
    for (const auto& description : hostParameterList())
        EXPECT_EQ(description.read(target.getParameterSet()), description.read(source.getParameterSet()))
            << description.id;
    const auto snapshot = target.getParameterSet().engineSettings();
    for (const auto& setting : storedSettingList())
    {
        if (setting.kind == StoredKind::array)
            continue;
        SCOPED_TRACE(setting.name);
        // Carried settings must read the moved value; all others keep what a new instance holds,
        // both in the processor and in its snapshot.
        const auto expected = setting.readFromOlderFormat
                                  ? otherValue(setting)
                                  : setting.setting(untouched.getParameterSet()).loadNumber();
        EXPECT_EQ(setting.setting(target.getParameterSet()).loadNumber(), expected);
        EXPECT_EQ(setting.fromEngine(snapshot), expected);
    }
}
TEST(SettingList, TheStepPatternRoundTripsAndReachesTheEngineAlone)
{
    StepPattern pattern;
    // Two step kinds and the levels at indices 0 and 31 are changed, so the pattern differs from
    // the default in both its kinds and its levels.
    pattern.kinds[3] = StepKind::rest;
    pattern.kinds[4] = StepKind::tie;
    pattern.levels[0] = 1;
    pattern.levels[31] = 64;

    PluginProcessor source;
    const auto before = source.getParameterSet().engineSettings();
    source.getParameterSet().pattern.set(pattern);
    const auto after = source.getParameterSet().engineSettings();
    EXPECT_EQ(after.pattern, pattern) << "the engine reads another pattern";
    // Nothing else moved.
    auto withOldPattern = after;
    // Putting the old pattern into the new snapshot and comparing every other entry with the first
    // snapshot shows that setting the pattern moved nothing else.
    withOldPattern.pattern = before.pattern;
    for (const auto& setting : storedSettingList())
    {
        if (setting.kind != StoredKind::array)
            EXPECT_EQ(setting.fromEngine(withOldPattern), setting.fromEngine(before)) << setting.name;
    }
    for (const auto& description : hostParameterList())
        EXPECT_EQ(description.fromEngine(withOldPattern), description.fromEngine(before)) << description.id;

    PluginProcessor target;
    // The pattern must survive a save and restore, both in the target's setting and in what its
    // engine is handed.
    restore(target, *savedDocument(source));
    EXPECT_EQ(target.getParameterSet().pattern.get(), pattern);
    EXPECT_EQ(target.getParameterSet().engineSettings().pattern, pattern);
}
} // namespace noteweft
