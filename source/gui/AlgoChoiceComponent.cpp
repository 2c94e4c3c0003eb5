#include "AlgoChoiceComponent.h"

#include "AlgorithmType.h"

namespace noteweft
{

AlgoChoiceComponent::AlgoChoiceComponent() : juce::ChoicePropertyComponent("Algorithm")
{
    for (const auto* name : algorithmNames)
        choices.add(name);

    refreshListener.onChange = [this](juce::Value&) { refresh(); };

    for (std::size_t i = 0; i < algorithmValues.size(); ++i)
        indexByAlgorithm.emplace(algorithmValues[i], static_cast<std::int32_t>(i));

    refresh();
}

AlgoChoiceComponent::~AlgoChoiceComponent() = default;

void AlgoChoiceComponent::setIndex(int newIndex)
{
    const auto index = static_cast<std::size_t>(static_cast<unsigned int>(newIndex));
    boundValue = index < algorithmValues.size() ? algorithmValues[index] : AlgorithmType::Random;
}

int AlgoChoiceComponent::getIndex() const
{
    const auto found = indexByAlgorithm.find(static_cast<int>(boundValue.getValue()));
    return found != indexByAlgorithm.end() ? found->second : -1;
}
} // namespace noteweft
