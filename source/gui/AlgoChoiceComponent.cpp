#include "AlgoChoiceComponent.h"

#include "AlgorithmType.h"
#include "SettingList.h"

namespace noteweft
{

namespace
{
/** The algorithms offered, with their names: the named values of the "algorithm" setting. */
const std::vector<NamedValue>& offeredAlgorithms()
{
    return findStoredSetting(nullptr, "algorithm")->choices;
}
} // namespace

AlgoChoiceComponent::AlgoChoiceComponent() : juce::ChoicePropertyComponent("Algorithm")
{
    for (const auto& algorithm : offeredAlgorithms())
        choices.add(algorithm.name);

    refreshListener.onChange = [this](juce::Value&) { refresh(); };

    for (std::size_t i = 0; i < offeredAlgorithms().size(); ++i)
        indexByAlgorithm.emplace(offeredAlgorithms()[i].value, static_cast<std::int32_t>(i));

    refresh();
}

AlgoChoiceComponent::~AlgoChoiceComponent() = default;

void AlgoChoiceComponent::setIndex(int newIndex)
{
    const auto index = static_cast<std::size_t>(static_cast<unsigned int>(newIndex));
    boundValue =
        index < offeredAlgorithms().size() ? offeredAlgorithms()[index].value : AlgorithmType::Random;
}

int AlgoChoiceComponent::getIndex() const
{
    const auto found = indexByAlgorithm.find(static_cast<int>(boundValue.getValue()));
    return found != indexByAlgorithm.end() ? found->second : -1;
}
} // namespace noteweft
