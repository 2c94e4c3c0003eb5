#include "plugin/SettingList.h"

#include "algorithms/AlgorithmType.h"
#include "engine/NoteValues.h"
#include "engine/StepPatternText.h"
#include "plugin/HostParameters.h"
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
        const auto range = description.normalisableRange();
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
    { assignToField(EngineField::in(settings), value); };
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
    description.read =
        [](const StoredSettingDescription& self, ParameterSet& set, const juce::XmlElement& element, bool)
    {
        auto& held = SettingPath::in(set);
        const auto value = StateDocument::readValue(self, element, held.loadNumber());
        if (self.storeRead != nullptr)
            self.storeRead(set, value);
        else
            held.storeNumber(value);
    };
    description.handOver = [](const ParameterSet& set, EngineSettings& settings) noexcept
    { assignToField(EngineField::in(settings), SettingPath::in(set).load()); };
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

/** Stores an algorithm number as the document meant it. The older numbering had 1 and 2 as
    note orders of their own, ascending and descending: they become Linear with that
    direction and without zigzag, here where a document is read and nowhere else, so the
    setting and the engine only ever see today's numbers. */
void storeReadAlgorithm(ParameterSet& set, std::int64_t number)
{
    const auto read = static_cast<std::int32_t>(number);
    if (const auto converted = convertOlderAlgorithm(read))
    {
        set.linearParameters.direction.store(converted->linearDirection);
        set.linearParameters.zigzag.store(converted->zigzag);
        set.algorithm.store(converted->algorithm);
    }
    else
    {
        set.algorithm.store(read);
    }
}
} // namespace

const std::vector<HostParameterDescription>& hostParameterList()
{
    // Each line of the list: where the processor keeps the parameter (its type says what kind
    // it is), the engine field it sets, and its ID, name, version hint, range and default. A
    // decimal parameter given no step moves in steps of 0.01.
    static const std::vector<HostParameterDescription> list{
#define NOTEWEFT_HOST_PARAMETER(handle, Kind, parameterId, name, versionHint, minimum, maximum,              \
                                defaultValue, engineField, more)                                             \
    parameter<&ParameterSet::handle, Path<&EngineSettings::engineField>>(                                    \
        HostParameters::handle.id, name, versionHint, minimum, maximum, defaultValue) more,
#include NOTEWEFT_HOST_PARAMETER_TABLE
#undef NOTEWEFT_HOST_PARAMETER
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
    // "algorithm", then the children. `algorithm` is read last, as an older number read
    // writes the Linear options.
    static const std::vector<StoredSettingDescription> list{
        stored<Path<&ParameterSet::randomParameters, &RandomParameters::key>,
               Path<&EngineSettings::random, &RandomOptions::key>>(Names::key, randomGroup, root, 0)
            .startingRandom()
            .keptWhenMissing()
            .inOlderFormat(),
        stored<Path<&ParameterSet::randomParameters, &RandomParameters::replace>,
               Path<&EngineSettings::random, &RandomOptions::replace>>(Names::replace, randomGroup,
                                                                       randomGroup, false)
            .readBy(AlgorithmType::Random),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::direction>,
               Path<&EngineSettings::linear, &LinearOptions::direction>>(Names::direction, linearGroup,
                                                                         linearGroup, 0)
            .readBy(AlgorithmType::Linear)
            .named({{"Up", 0}, {"Down", 1}})
            .inOlderFormat(),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::zigzag>,
               Path<&EngineSettings::linear, &LinearOptions::zigzag>>(Names::zigzag, linearGroup, linearGroup,
                                                                      false)
            .readBy(AlgorithmType::Linear)
            .inOlderFormat(),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::restart>,
               Path<&EngineSettings::linear, &LinearOptions::restart>>(Names::restart, linearGroup,
                                                                       linearGroup, false)
            .readBy(AlgorithmType::Linear),
        stored<Path<&ParameterSet::linearParameters, &LinearParameters::order>,
               Path<&EngineSettings::linear, &LinearOptions::order>>(Names::order, linearGroup, linearGroup,
                                                                     0)
            .readBy(AlgorithmType::Linear)
            .named({{"Pitch", 0}, {"Played", LinearOptions::playedOrder}}),
        stored<Path<&ParameterSet::spiralParameters, &SpiralParameters::direction>,
               Path<&EngineSettings::spiral, &SpiralOptions::direction>>(Names::direction, spiralGroup,
                                                                         spiralGroup, 0)
            .readBy(AlgorithmType::Spiral)
            .named({{"In", 0}, {"Out", 1}, {"InOut", 2}, {"OutIn", 3}}),
        stored<Path<&ParameterSet::spiralParameters, &SpiralParameters::start_position>,
               Path<&EngineSettings::spiral, &SpiralOptions::start_position>>(Names::startPosition,
                                                                              spiralGroup, spiralGroup, 1)
            .readBy(AlgorithmType::Spiral)
            .named({{"Bottom", 0}, {"Top", 1}}),
        // A document of either format without the pattern reads the default pattern.
        patternSetting().inOlderFormat(),
        stored<Path<&ParameterSet::algorithm>, Path<&EngineSettings::algorithm>>(Names::algorithm, nullptr,
                                                                                 root, AlgorithmType::Random)
            .named({{"Random", AlgorithmType::Random},
                    {"Linear", AlgorithmType::Linear},
                    {"Spiral", AlgorithmType::Spiral}})
            .inOlderFormat()
            .convertedWhenRead(storeReadAlgorithm),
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
