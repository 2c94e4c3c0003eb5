#include "plugin/SettingList.h"

#include "engine/AlgorithmType.h"
#include "engine/NoteValues.h"
#include "engine/StepPatternText.h"
#include "plugin/ParameterIds.h"
#include "plugin/PatternElement.h"
#include "plugin/StateDocument.h"

#include <cstring>
#include <type_traits>

namespace noteweft
{

namespace
{
/** A path of member pointers from an object to one of its (nested) members. */
template <auto member, auto... nested> struct Path
{
    template <typename Object> static decltype(auto) in(Object& object) noexcept
    {
        if constexpr (sizeof...(nested) == 0)
            return (object.*member);
        else
            return Path<nested...>::in(object.*member);
    }
};

/** A plain number into a field of the engine's snapshot, of the field's own type. */
template <typename Field, typename Number> void assign(Field& field, Number number) noexcept
{
    if constexpr (std::is_same_v<Field, bool>)
        field = number != 0;
    else if constexpr (std::is_enum_v<Field>)
        field = static_cast<Field>(static_cast<std::underlying_type_t<Field>>(number));
    else
        field = static_cast<Field>(number);
}

template <typename Number, typename Field> Number asNumber(const Field& field) noexcept
{
    if constexpr (std::is_enum_v<Field>)
        return static_cast<Number>(static_cast<std::underlying_type_t<Field>>(field));
    else
        return static_cast<Number>(field);
}

template <typename Parameter>
std::unique_ptr<Parameter> createParameter(const HostParameterDescription& description)
{
    const juce::ParameterID id{description.id, description.versionHint};
    const auto text = description.text;
    if constexpr (std::is_same_v<Parameter, juce::AudioParameterChoice>)
    {
        return std::make_unique<Parameter>(id, description.name, description.choices(),
                                           static_cast<int>(description.defaultValue));
    }
    else if constexpr (std::is_same_v<Parameter, juce::AudioParameterFloat>)
    {
        const auto range = description.range != nullptr
                               ? description.range()
                               : juce::NormalisableRange<float>(description.minimum, description.maximum,
                                                                description.interval);
        auto attributes = juce::AudioParameterFloatAttributes();
        if (text != nullptr)
            attributes =
                attributes.withStringFromValueFunction([text](float value, int) { return text(value); });
        return std::make_unique<Parameter>(id, description.name, range, description.defaultValue, attributes);
    }
    else if constexpr (std::is_same_v<Parameter, juce::AudioParameterInt>)
    {
        auto attributes = juce::AudioParameterIntAttributes();
        if (text != nullptr)
            attributes = attributes.withStringFromValueFunction([text](int value, int)
                                                                { return text(static_cast<float>(value)); });
        return std::make_unique<Parameter>(id, description.name, static_cast<int>(description.minimum),
                                           static_cast<int>(description.maximum),
                                           static_cast<int>(description.defaultValue), attributes);
    }
    else
    {
        static_assert(std::is_same_v<Parameter, juce::AudioParameterBool>);
        auto attributes = juce::AudioParameterBoolAttributes();
        if (text != nullptr)
            attributes = attributes.withStringFromValueFunction([text](bool value, int)
                                                                { return text(value ? 1.0f : 0.0f); });
        return std::make_unique<Parameter>(id, description.name, description.defaultValue != 0.0f,
                                           attributes);
    }
}

/** A host parameter that the processor keeps at `handle` (whose type says what kind of
    parameter it is) and the engine reads at `EngineField`. */
template <auto handle, typename EngineField>
HostParameterDescription parameter(const char* id, const char* name, int versionHint, float minimum,
                                   float maximum, float defaultValue)
{
    using Parameter =
        std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<ParameterSet&>().*handle)>>;

    HostParameterDescription description{id, name, versionHint, minimum, maximum, 0.01f, defaultValue};
    description.create =
        [](ParameterSet& set,
           const HostParameterDescription& self) -> std::unique_ptr<juce::RangedAudioParameter>
    {
        auto created = createParameter<Parameter>(self);
        set.*handle = created.get();
        return created;
    };
    description.read = [](const ParameterSet& set) noexcept -> double
    {
        if constexpr (std::is_same_v<Parameter, juce::AudioParameterChoice>)
            return (set.*handle)->getIndex();
        else
            return static_cast<double>((set.*handle)->get());
    };
    description.toEngine = [](EngineSettings& settings, double value) noexcept
    { assign(EngineField::in(settings), value); };
    description.fromEngine = [](const EngineSettings& settings) noexcept
    { return asNumber<double>(EngineField::in(settings)); };
    return description;
}

/** A setting that the processor keeps at `SettingPath` and the engine reads at
    `EngineField`; its type says how it is saved. */
template <typename SettingPath, typename EngineField>
StoredSettingDescription stored(const char* name, const char* group, const char* savedIn,
                                std::int64_t startValue)
{
    using Held = std::remove_reference_t<decltype(SettingPath::in(std::declval<ParameterSet&>()))>;
    using Value = decltype(std::declval<Held&>().load());
    const auto kind = std::is_same_v<Value, bool>           ? StoredKind::flag
                      : std::is_same_v<Value, std::int64_t> ? StoredKind::largeNumber
                                                            : StoredKind::number;

    StoredSettingDescription description{name, group, savedIn, kind, startValue, IfMissing::readsStartValue,
                                         false};
    description.setting = [](ParameterSet& set) -> StoredValue& { return SettingPath::in(set); };
    description.write = [](const StoredSettingDescription& self, ParameterSet& set, juce::XmlElement& element)
    { element.setAttribute(self.name, StateDocument::savedText(self, SettingPath::in(set).loadNumber())); };
    description.read = [](const StoredSettingDescription& self, ParameterSet& set,
                          const juce::XmlElement& element, bool olderFormat)
    {
        auto& held = SettingPath::in(set);
        const auto value = StateDocument::readValue(self, element, held.loadNumber());
        if (olderFormat && self.storeFromOlderFormat != nullptr)
            self.storeFromOlderFormat(set, value);
        else
            held.storeNumber(value);
    };
    description.handOver = [](const ParameterSet& set, EngineSettings& settings) noexcept
    { assign(EngineField::in(settings), SettingPath::in(set).load()); };
    description.fromEngine = [](const EngineSettings& settings) noexcept
    { return asNumber<std::int64_t>(EngineField::in(settings)); };
    return description;
}

juce::StringArray noteValueTexts()
{
    juce::StringArray names;
    for (const auto& noteValue : noteValues)
        names.add(noteValue.name);
    return names;
}

float defaultNoteValueIndex()
{
    return static_cast<float>(noteValueTexts().indexOf(defaultNoteValueName));
}

juce::StringArray speedTypeTexts()
{
    juce::StringArray names;
    for (const auto* name : speedTypeNames)
        names.add(name);
    return names;
}

juce::String octaveText(float value)
{
    return juce::String(static_cast<int>(value)) + " oct";
}

juce::String onOffText(float value)
{
    return value != 0.0f ? "On" : "Off";
}

juce::String percentText(float value)
{
    return juce::String(value, 1) + "%";
}

juce::String wholePercentText(float value)
{
    return juce::String(juce::roundToInt(value)) + "%";
}

juce::String percentOfStepText(float value)
{
    return juce::String(value, 1) + "% of step";
}

juce::String perBarText(float value)
{
    return formatWithoutTrailingZeros(value) + " per bar";
}

juce::String millisecondsText(float value)
{
    return formatWithoutTrailingZeros(value) + " ms";
}

juce::StringArray velocitySourceTexts()
{
    return {"Slider", "Keys"};
}

/** The step pattern, saved as the attributes "steps" (a character a step) and "levels" (a
    percentage a step) of its own element. A missing attribute reads the default pattern's;
    a text that does not parse leaves the pattern as it was. A document without the element
    was saved before the pattern existed and reads the default, which plays every step. */
StoredSettingDescription patternSetting()
{
    namespace Names = StateDocument::Names;
    StoredSettingDescription description{Names::steps,
                                         Names::patternElement,
                                         Names::patternElement,
                                         StoredKind::array,
                                         0,
                                         IfMissing::readsStartValue,
                                         true};
    description.write = [](const StoredSettingDescription&, ParameterSet& set, juce::XmlElement& element)
    { PatternElement::write(set.pattern.get(), element); };
    description.read = [](const StoredSettingDescription&, ParameterSet& set, const juce::XmlElement& element,
                          bool) { set.pattern.set(PatternElement::read(element, set.pattern.get())); };
    description.handOver = [](const ParameterSet& set, EngineSettings& settings) noexcept
    { settings.pattern = set.pattern.takeForBlock(); };
    return description;
}

/** The name of the preset the settings came from, saved last as the attribute "name" of
    its own element. The current format only: an older document, or one without the
    element, shows no name. */
StoredSettingDescription presetNameSetting()
{
    namespace Names = StateDocument::Names;
    StoredSettingDescription description{
        Names::presetName,          nullptr, Names::presetElement, StoredKind::array, 0,
        IfMissing::readsStartValue, false};
    description.write = [](const StoredSettingDescription&, ParameterSet& set, juce::XmlElement& element)
    { element.setAttribute(Names::presetName, set.presetName.toString()); };
    description.read = [](const StoredSettingDescription&, ParameterSet& set, const juce::XmlElement& element,
                          bool) { set.presetName = element.getStringAttribute(Names::presetName); };
    description.handOver = [](const ParameterSet&, EngineSettings&) noexcept {};
    return description;
}

void storeOlderAlgorithm(ParameterSet& set, std::int64_t number)
{
    set.storeOlderAlgorithm(static_cast<std::int32_t>(number));
}
} // namespace

const std::vector<HostParameterDescription>& hostParameterList()
{
    // ID, display name, version hint (its place in the list), range and default; where the
    // processor keeps the parameter (its type says what kind it is) and the engine field it
    // sets. A decimal parameter given no step moves in steps of 0.01.
    static const std::vector<HostParameterDescription> list{
        parameter<&ParameterSet::speed, Path<&EngineSettings::speedIndex>>(
            ParameterIDs::speed, "Speed in Notes", 1, 0.0f, 20.0f, defaultNoteValueIndex())
            .choosingFrom(noteValueTexts),
        parameter<&ParameterSet::gate, Path<&EngineSettings::gate>>(ParameterIDs::gate, "Gate %", 2, 10.0f,
                                                                    200.0f, 100.0f)
            .inStepsOf(0.1f)
            .shownAs(percentText),
        parameter<&ParameterSet::gate_range, Path<&EngineSettings::gateRange>>(
            ParameterIDs::gateRange, "Gate Range", 3, 0.0f, 100.0f, 0.0f)
            .inStepsOf(1.0f)
            .shownAs(wholePercentText),
        parameter<&ParameterSet::probability, Path<&EngineSettings::probability>>(
            ParameterIDs::probability, "Probability", 4, 0.0f, 100.0f, 100.0f)
            .shownAs(wholePercentText),
        parameter<&ParameterSet::velocity, Path<&EngineSettings::velocity>>(
            ParameterIDs::velocity, "Velocity", 5, 1.0f, 127.0f, 100.0f),
        parameter<&ParameterSet::velocity_range, Path<&EngineSettings::velocityRange>>(
            ParameterIDs::velocityRange, "Vel. Range", 6, 0.0f, 64.0f, 0.0f),
        parameter<&ParameterSet::timing_delay, Path<&EngineSettings::timingDelay>>(
            ParameterIDs::timingDelay, "Delay", 7, 0.0f, 30.0f, 0.0f)
            .shownAs(percentOfStepText),
        parameter<&ParameterSet::timing_advance, Path<&EngineSettings::timingAdvance>>(
            ParameterIDs::timingAdvance, "Advance", 8, -30.0f, 0.0f, 0.0f)
            .shownAs(percentOfStepText),
        parameter<&ParameterSet::speed_type, Path<&EngineSettings::speedType>>(
            ParameterIDs::speedType, "Speed Type", 9, 0.0f, 2.0f, 0.0f)
            .choosingFrom(speedTypeTexts),
        parameter<&ParameterSet::speed_bar, Path<&EngineSettings::speedBar>>(
            ParameterIDs::speedBar, "Speed per Bars", 10, 1.0f, 32.0f, 8.0f)
            .withRange(makeSpeedBarRange)
            .shownAs(perBarText),
        parameter<&ParameterSet::speed_msec, Path<&EngineSettings::speedMsec>>(
            ParameterIDs::speedMsec, "Speed in msec", 11, 10.0f, 1000.0f, 250.0f)
            .shownAs(millisecondsText),
        parameter<&ParameterSet::octaves, Path<&EngineSettings::octaves>>(ParameterIDs::octaves, "Octaves",
                                                                          12, 1.0f, 4.0f, 1.0f)
            .shownAs(octaveText)
            .addedLater(),
        parameter<&ParameterSet::latch, Path<&EngineSettings::latch>>(ParameterIDs::latch, "Latch", 13, 0.0f,
                                                                      1.0f, 0.0f)
            .shownAs(onOffText)
            .addedLater(),
        parameter<&ParameterSet::swing, Path<&EngineSettings::swing>>(ParameterIDs::swing, "Swing", 14, 50.0f,
                                                                      75.0f, 50.0f)
            .inStepsOf(0.1f)
            .shownAs(percentText)
            .addedLater(),
        parameter<&ParameterSet::pattern_length, Path<&EngineSettings::patternLength>>(
            ParameterIDs::patternLength, "Pattern Steps", 15, 1.0f, float(StepPattern::maximumLength),
            float(StepPattern::defaultLength))
            .addedLater(),
        parameter<&ParameterSet::velocity_source, Path<&EngineSettings::velocityFromKeys>>(
            ParameterIDs::velocitySource, "Velocity From", 16, 0.0f, 1.0f, 0.0f)
            .choosingFrom(velocitySourceTexts)
            .addedLater(),
        parameter<&ParameterSet::channel, Path<&EngineSettings::channel>>(
            ParameterIDs::channel, "MIDI Channel", 17, 1.0f, 16.0f, 1.0f)
            .addedLater(),
    };
    return list;
}

const std::vector<StoredSettingDescription>& storedSettingList()
{
    namespace Names = StateDocument::Names;
    constexpr const char* root = nullptr;
    constexpr const char* randomGroup = Names::randomGroup;
    constexpr const char* linearGroup = Names::linearGroup;
    constexpr const char* spiralGroup = Names::spiralGroup;

    // Name, group, the element it is saved in and its start value; where the processor keeps
    // it and the engine field it sets. In document order: the root's "key" then
    // "algorithm", then the children. `algorithm` is read last, as writing an older number
    // to it writes the Linear options.
    static const std::vector<StoredSettingDescription> list{
        stored<Path<&ParameterSet::randomParameters, &RandomParameters::key>,
               Path<&EngineSettings::random, &RandomOptions::key>>(Names::key, randomGroup, root, 0)
            .startingRandom()
            .keptWhenMissing()
            .inOlderFormat()
            .settableWith("--key", "the 64-bit random key, decimal or 0x hexadecimal (default: the state's, "
                                   "else 0, so that every run gives the same notes)"),
        stored<Path<&ParameterSet::randomParameters, &RandomParameters::replace>,
               Path<&EngineSettings::random, &RandomOptions::replace>>(Names::replace, randomGroup,
                                                                       randomGroup, false)
            .readBy(AlgorithmType::Random)
            .settableWith("--replace", "Random: allow repeats (never twice in a row) instead of dealing",
                          true),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::direction>,
               Path<&EngineSettings::linear, &LinearOptions::direction>>(Names::direction, linearGroup,
                                                                         linearGroup, 0)
            .readBy(AlgorithmType::Linear)
            .named({{"Up", 0}, {"Down", 1}})
            .inOlderFormat()
            .settableWith("--direction", "Linear: ascending or descending", true),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::zigzag>,
               Path<&EngineSettings::linear, &LinearOptions::zigzag>>(Names::zigzag, linearGroup, linearGroup,
                                                                      false)
            .readBy(AlgorithmType::Linear)
            .inOlderFormat()
            .settableWith("--zigzag", "Linear: turn at each end instead of jumping back", true),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::restart>,
               Path<&EngineSettings::linear, &LinearOptions::restart>>(Names::restart, linearGroup,
                                                                       linearGroup, false)
            .readBy(AlgorithmType::Linear)
            .settableWith("--restart", "Linear: start the pattern again when the chord changes", true),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::order>,
               Path<&EngineSettings::linear, &LinearOptions::order>>(Names::order, linearGroup, linearGroup,
                                                                     0)
            .readBy(AlgorithmType::Linear)
            .named({{"Pitch", 0}, {"Played", LinearOptions::playedOrder}})
            .settableWith("--order", "Linear: the held notes by pitch, or in the order their keys went down",
                          true),
        stored<Path<&ParameterSet::spiralParameters, &SpiralParameters::direction>,
               Path<&EngineSettings::spiral, &SpiralOptions::direction>>(Names::direction, spiralGroup,
                                                                         spiralGroup, 0)
            .readBy(AlgorithmType::Spiral)
            .named({{"In", 0}, {"Out", 1}, {"InOut", 2}, {"OutIn", 3}})
            .settableWith("--spiral", "Spiral: from the ends in, from the middle out, or both in turn", true),
        stored<Path<&ParameterSet::spiralParameters, &SpiralParameters::start_position>,
               Path<&EngineSettings::spiral, &SpiralOptions::start_position>>(Names::startPosition,
                                                                              spiralGroup, spiralGroup, 1)
            .readBy(AlgorithmType::Spiral)
            .named({{"Bottom", 0}, {"Top", 1}})
            .settableWith("--start", "Spiral: the end an inward spiral starts from", true),
        // A document of either format without the pattern reads the default pattern.
        patternSetting().inOlderFormat(),
        stored<Path<&ParameterSet::algorithm>, Path<&EngineSettings::algorithm>>(Names::algorithm, nullptr,
                                                                                 root, AlgorithmType::Random)
            .named({{"Random", AlgorithmType::Random},
                    {"Linear", AlgorithmType::Linear},
                    {"Spiral", AlgorithmType::Spiral}})
            .inOlderFormat(storeOlderAlgorithm)
            .settableWith("--algorithm", "the note order (default: the state's, else random)"),
        presetNameSetting(),
    };
    return list;
}

const char* StoredSettingDescription::nameOf(std::int64_t value) const noexcept
{
    for (const auto& choice : choices)
        if (choice.value == value)
            return choice.name;
    return nullptr;
}

const StoredSettingDescription* findStoredSetting(const char* element, const char* name)
{
    const auto same = [](const char* a, const char* b)
    { return a == nullptr ? b == nullptr : b != nullptr && std::strcmp(a, b) == 0; };
    for (const auto& setting : storedSettingList())
        if (same(setting.element, element) && same(setting.name, name))
            return &setting;
    return nullptr;
}
} // namespace noteweft
