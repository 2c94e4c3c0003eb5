#include "plugin/ParameterSet.h"

#include "algorithms/AlgorithmType.h"
#include "plugin/SettingList.h"

#include <cmath>

namespace noteweft
{

namespace
{
/** A parameter's plain value: a choice's index, else the value itself. */
int plainValue(const juce::AudioParameterChoice& parameter) noexcept
{
    return parameter.getIndex();
}

template <typename Parameter> auto plainValue(const Parameter& parameter) noexcept
{
    return parameter.get();
}
} // namespace

juce::NormalisableRange<float> makeSpeedBarRange()
{
    return juce::NormalisableRange<float>(
        1.0f, 32.0f,
        [](float start, float end, float normalised) { return (start - end) * normalised + end; },
        [](float start, float end, float value) { return (value - end) / (start - end); },
        [](float, float, float value) { return std::round(value); });
}

juce::String formatWithoutTrailingZeros(float value)
{
    auto text = juce::String(value, 6);
    if (text.containsChar('.'))
        text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return text == "-0" ? juce::String("0") : text;
}

ParameterSet::ParameterSet(juce::AudioProcessor& processor)
{
    juce::Random random;
    for (const auto& setting : storedSettingList())
        if (setting.setting != nullptr) // an array starts as its type does
            setting.setting(*this).storeNumber(setting.startsRandom ? random.nextInt64()
                                                                    : setting.startValue);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    std::size_t index = 0; // the list is in the handles' order
    for (const auto& parameter : hostParameterList())
    {
        auto created = parameter.create(*this, parameter);
        byIndex[index++] = created.get();
        layout.add(std::move(created));
    }
    tree =
        std::make_unique<juce::AudioProcessorValueTreeState>(processor, nullptr, treeType, std::move(layout));
}

ParameterSet::~ParameterSet() = default;

void ParameterSet::newRandomKey()
{
    juce::Random random;
    randomParameters.key.store(random.nextInt64());
}

EngineSettings ParameterSet::engineSettings() const noexcept
{
    EngineSettings snapshot;
    // Each parameter's atomic value straight into its field, written out by the compiler
    // from the parameters' list: no call through a pointer, nothing looked up.
#define NOTEWEFT_HOST_PARAMETER(handle, Kind, parameterId, name, versionHint, minimum, maximum,              \
                                defaultValue, engineField, ...)                                              \
    assignToField(snapshot.engineField, plainValue(*handle));
#include NOTEWEFT_HOST_PARAMETER_TABLE
#undef NOTEWEFT_HOST_PARAMETER
    for (const auto& setting : storedSettingList())
        setting.handOver(*this, snapshot);
    return snapshot;
}
} // namespace noteweft
