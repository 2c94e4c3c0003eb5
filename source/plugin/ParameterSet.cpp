#include "plugin/ParameterSet.h"

#include "algorithms/AlgorithmType.h"
#include "plugin/SettingList.h"

#include <cmath>

namespace noteweft
{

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
    algorithm.convertWith([this](std::int32_t number) { return convertWrittenAlgorithm(number, true); });

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& parameter : hostParameterList())
        layout.add(parameter.create(*this, parameter));
    tree =
        std::make_unique<juce::AudioProcessorValueTreeState>(processor, nullptr, treeType, std::move(layout));
}

ParameterSet::~ParameterSet()
{
    // The juce::Value of the setting may be shared beyond this object's life.
    algorithm.convertWith(nullptr);
}

void ParameterSet::newRandomKey()
{
    juce::Random random;
    randomParameters.key.store(random.nextInt64());
}

std::int32_t ParameterSet::convertWrittenAlgorithm(std::int32_t number, bool choosesLinearAfresh)
{
    const auto converted = convertOlderAlgorithm(number);
    if (!converted)
        return number;
    linearParameters.direction.store(converted->linearDirection);
    linearParameters.zigzag.store(converted->zigzag);
    if (choosesLinearAfresh)
        linearChosenAfresh.fetch_add(1, std::memory_order_acq_rel);
    return converted->algorithm;
}

void ParameterSet::storeOlderAlgorithm(std::int32_t number)
{
    algorithm.store(convertWrittenAlgorithm(number, false));
}

EngineSettings ParameterSet::engineSettings() const noexcept
{
    EngineSettings snapshot;
    for (const auto& parameter : hostParameterList())
        parameter.toEngine(snapshot, parameter.read(*this));
    for (const auto& setting : storedSettingList())
        setting.handOver(*this, snapshot);
    snapshot.linearChosenAfresh = linearChosenAfresh.load(std::memory_order_acquire);
    return snapshot;
}
} // namespace noteweft
