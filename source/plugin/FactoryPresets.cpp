/*
 * Builds the factory presets as complete state documents. Each preset lists only what differs from
 * the defaults. documentOf fills in everything else by walking the host parameter list and the
 * stored setting list, using each parameter's default and each setting's start value when the
 * preset says nothing. The preset table is built once on first use. names and document both walk
 * it in table order, and document builds a fresh XML tree on every call.
 */
#include "plugin/FactoryPresets.h"

#include "algorithms/AlgorithmType.h"
#include "engine/NoteValues.h"
#include "engine/StepPatternText.h"
#include "plugin/HostParameters.h"
#include "plugin/ParameterSet.h"
#include "plugin/PatternElement.h"
#include "plugin/SettingList.h"
#include "plugin/StateDocument.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace noteweft
{

namespace
{
namespace Names = StateDocument::Names;

// One host parameter's value in a preset; the id pointer is stored as given and matched by its
// text later.
struct ParameterValue
{
    // Takes any kind of host parameter and keeps only its id, so parameters of different kinds fit
    // in one list.
    template <typename Parameter>
    ParameterValue(HostParameter<Parameter> parameter, float plainValue) : id(parameter.id), value(plainValue)
    {
    }

    const char* id;
    float value; // plain: a choice's index, a toggle's 0 or 1
};

// One stored setting's value in a preset, matched by both its element and its name.
struct SettingValue
{
    const char* element; // nullptr: the root
    const char* name;
    std::int64_t value;
};

/** A preset as the changes it makes to the defaults. */
struct FactoryPreset
{
    const char* name;
    std::optional<std::int64_t> key; // none: keeps the present key
    std::vector<ParameterValue> parameters;
    std::vector<SettingValue> settings;
    const char* steps = nullptr;  // the first steps of the pattern, as the render tool takes them
    const char* levels = nullptr; // the first levels
    // The lanes beside the steps, as the render tool takes them: each as long as its count.
    const char* ratchets = nullptr;
    const char* offsets = nullptr;
    const char* gates = nullptr;
};

// Turns a note value's name into its index in noteValues, which is the plain value a choice
// parameter takes; the first name that matches wins.
float noteValue(const char* name)
{
    for (std::size_t i = 0; i < noteValues.size(); ++i)
        if (std::strcmp(noteValues[i].name, name) == 0)
            return static_cast<float>(i);
    // An unknown name stops a debug build here; otherwise it falls back to index 0.
    jassertfalse;
    return 0.0f;
}

// The note order is the root's algorithm setting, so its element is nullptr.
SettingValue noteOrder(std::int32_t algorithm)
{
    return {nullptr, Names::algorithm, algorithm};
}

// Settings of the linear algorithm belong to that algorithm's own group element.
SettingValue linear(const char* name, std::int64_t value)
{
    return {Names::linearGroup, name, value};
}

// Likewise for the spiral algorithm's group.
SettingValue spiral(const char* name, std::int64_t value)
{
    return {Names::spiralGroup, name, value};
}

// Built on the first call and kept for the life of the program; its order is the order that
// names() reports.
const std::vector<FactoryPreset>& presetList()
{
    using namespace HostParameters;
    // Plain values given to the speed type choice, named so the presets that set it read as words.
    constexpr float bars = 1.0f;
    constexpr float milliseconds = 2.0f;
    // Fields are filled in declaration order, so a preset that gives a later text, such as
    // offsets, spells out nullptr for each one before it. Init gives no key, parameters or
    // settings, so it is the defaults alone. Presets that name no algorithm keep that setting's
    // start value.
    static const std::vector<FactoryPreset> list{
        {"Init", std::nullopt, {}, {}},
        {"Up in Eighths", 0x51a7e0001, {}, {noteOrder(AlgorithmType::Linear)}},
        {"Down in Sixteenths",
         0x51a7e0002,
         {{speed, noteValue("1/16")}},
         {noteOrder(AlgorithmType::Linear), linear(Names::direction, 1)}},
        {"Zigzag over Two Octaves",
         0x51a7e0003,
         {{speed, noteValue("1/16")}, {octaves, 2.0f}},
         {noteOrder(AlgorithmType::Linear), linear(Names::zigzag, 1)}},
        {"As Played",
         0x51a7e0004,
         {},
         {noteOrder(AlgorithmType::Linear), linear(Names::order, LinearOptions::playedOrder)}},
        {"Random Dealt Sixteenths", 0x51a7e0005, {{speed, noteValue("1/16")}}, {}},
        {"Random with Repeats",
         0x51a7e0006,
         {{speed, noteValue("1/16")}, {gateRange, 40.0f}, {velocityRange, 24.0f}},
         {{Names::randomGroup, Names::replace, 1}}},
        {"Spiral In from the Bottom",
         0x51a7e0007,
         {},
         {noteOrder(AlgorithmType::Spiral), spiral(Names::direction, 0), spiral(Names::startPosition, 0)}},
        {"Spiral Out over Three Octaves",
         0x51a7e0008,
         {{speed, noteValue("1/16")}, {octaves, 3.0f}},
         {noteOrder(AlgorithmType::Spiral), spiral(Names::direction, 1)}},
        {"Swung Sixteenths",
         0x51a7e0009,
         {{speed, noteValue("1/16")}, {swing, 66.0f}},
         {noteOrder(AlgorithmType::Linear)}},
        {"Latched Chord", 0x51a7e000a, {{latch, 1.0f}}, {noteOrder(AlgorithmType::Linear)}},
        {"Six Steps a Bar",
         0x51a7e000b,
         {{speedType, bars}, {speedBar, 6.0f}},
         {noteOrder(AlgorithmType::Linear)}},
        {"Every 300 ms",
         0x51a7e000c,
         {{speedType, milliseconds}, {speedMsec, 300.0f}},
         {noteOrder(AlgorithmType::Linear)}},
        {"Steps with Rests and Ties",
         0x51a7e000d,
         {{speed, noteValue("1/16")}, {patternLength, 8.0f}},
         {noteOrder(AlgorithmType::Linear)},
         "x-xx~x-x"},
        {"Accents in Four",
         0x51a7e000e,
         {{speed, noteValue("1/16")}, {gate, 50.0f}, {patternLength, 4.0f}},
         {noteOrder(AlgorithmType::Linear)},
         nullptr,
         "100,50,75,50"},
        {"Velocity from the Keys", 0x51a7e000f, {{velocitySource, 1.0f}}, {noteOrder(AlgorithmType::Linear)}},
        {"Trance Ratchets",
         0x51a7e0010,
         {{speed, noteValue("1/16")}, {gate, 60.0f}, {octaves, 2.0f}},
         {noteOrder(AlgorithmType::Linear)},
         nullptr,
         nullptr,
         "1,1,2,1,1,1,4,1"},
        {"Octave-Jumping Bass",
         0x51a7e0011,
         {{speed, noteValue("1/16")}, {gate, 70.0f}},
         {noteOrder(AlgorithmType::Linear)},
         nullptr,
         nullptr,
         nullptr,
         "0,12,0,-12",
         "50,,100,"},
        {"Chord Stabs",
         0x51a7e0012,
         {{speed, noteValue("1/16")}, {gate, 30.0f}, {patternLength, 8.0f}},
         {noteOrder(AlgorithmType::Linear)},
         "c--c--c-",
         "100,100,100,80,100,100,90"},
        {"Five against Seven",
         0x51a7e0013,
         {{speed, noteValue("1/16")}, {gate, 80.0f}},
         {noteOrder(AlgorithmType::Linear)},
         nullptr,
         nullptr,
         "2,1,1,1,1",
         "0,0,12,0,0,7,0"},
    };
    return list;
}

// The first entry whose id matches by text wins; a parameter the preset does not name gets its
// default, so Init yields every default.
float parameterValue(const FactoryPreset& preset, const HostParameterDescription& parameter)
{
    for (const auto& given : preset.parameters)
        if (std::strcmp(given.id, parameter.id) == 0)
            return given.value;
    return parameter.defaultValue;
}

// The same rule for settings: the first match on both element and name, otherwise the setting's
// start value.
std::int64_t settingValue(const FactoryPreset& preset, const StoredSettingDescription& setting)
{
    // Two nullptrs match, as for the root's settings; a nullptr never matches a set name, and
    // strcmp runs only when both are set.
    const auto same = [](const char* a, const char* b)
    { return a == nullptr ? b == nullptr : b != nullptr && std::strcmp(a, b) == 0; };
    for (const auto& given : preset.settings)
        if (same(given.element, setting.element) && same(given.name, setting.name))
            return given.value;
    return setting.startValue;
}

// Returns the root for nullptr, otherwise the first child of that name, creating it if none exists
// yet, so all settings of one group share one element.
juce::XmlElement& elementFor(juce::XmlElement& root, const char* name)
{
    if (name == nullptr)
        return root;
    if (auto* child = root.getChildByName(name))
        return *child;
    return *root.createNewChildElement(name);
}

std::unique_ptr<juce::XmlElement> documentOf(const FactoryPreset& preset)
{
    auto root = std::make_unique<juce::XmlElement>(StateDocument::rootName);
    root->setAttribute(Names::version, StateDocument::currentVersion);

    // Every parameter, as the parameter tree saves itself.
    auto* tree = root->createNewChildElement(ParameterSet::treeType);
    for (const auto& parameter : hostParameterList())
    {
        auto* entry = tree->createNewChildElement("PARAM");
        entry->setAttribute("id", parameter.id);
        entry->setAttribute("value", parameterValue(preset, parameter));
    }

    // Settings are visited in the stored list's order, and a group's element is created by its
    // first setting.
    for (const auto& setting : storedSettingList())
    {
        // The element is fetched before the kind is checked, so an array setting of any other
        // element still leaves an empty child in the document.
        auto& element = elementFor(*root, setting.element);
        if (setting.kind != StoredKind::array)
        {
            // Handled apart from the others, since the general path below would write the key's
            // start value for a preset that gives none.
            if (setting.element == nullptr && std::strcmp(setting.name, Names::key) == 0)
            {
                if (preset.key)
                    element.setAttribute(Names::key, StateDocument::savedText(setting, *preset.key));
                continue;
            }
            element.setAttribute(setting.name,
                                 StateDocument::savedText(setting, settingValue(preset, setting)));
        }
        else if (std::strcmp(setting.element, Names::patternElement) == 0)
        {
            // Starts from a default pattern and reads the preset's steps and levels over it; a
            // preset with none of these texts writes the default pattern.
            StepPattern pattern;
            if (preset.steps != nullptr)
                StepPatternText::readSteps(preset.steps, pattern);
            if (preset.levels != nullptr)
                StepPatternText::readLevels(preset.levels, pattern);
            using StepPatternText::Lane;
            // Each lane text given is read into the pattern, and that lane's length is set to the
            // count the read reports, so lanes can differ in length: Five against Seven's ratchet
            // text has five entries and its offset text has seven.
            for (const auto& [text, lane] :
                 {std::pair{preset.ratchets, Lane::ratchets}, std::pair{preset.offsets, Lane::offsets},
                  std::pair{preset.gates, Lane::gates}})
                if (text != nullptr)
                    StepPatternText::setLaneLength(pattern, lane,
                                                   StepPatternText::readLane(text, lane, pattern).count);
            PatternElement::write(pattern, element);
        }
        else if (std::strcmp(setting.element, Names::presetElement) == 0)
        {
            // The preset element records the name, so the applied state carries the preset's name.
            element.setAttribute(Names::presetName, preset.name);
        }
    }
    return root;
}
} // namespace

namespace FactoryPresets
{
const juce::StringArray& names()
{
    // Built once, on the first call, from the table in its order, so index 0 is Init.
    static const juce::StringArray list = []
    {
        juce::StringArray texts;
        for (const auto& preset : presetList())
            texts.add(preset.name);
        return texts;
    }();
    return list;
}

std::unique_ptr<juce::XmlElement> document(const juce::String& name)
{
    // The comparison is exact and case-sensitive; each call builds a new document that the caller
    // owns.
    for (const auto& preset : presetList())
        if (name == preset.name)
            return documentOf(preset);
    // Any other name, including one that differs only in case, gives nullptr.
    return nullptr;
}
} // namespace FactoryPresets
} // namespace noteweft
