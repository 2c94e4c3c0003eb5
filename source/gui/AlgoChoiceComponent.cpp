#include "gui/AlgoChoiceComponent.h"

#include "algorithms/AlgorithmType.h"
#include "plugin/SettingList.h"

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

AlgoChoiceComponent::AlgoChoiceComponent(const juce::Value& algorithmSetting)
    : juce::ChoicePropertyComponent("Algorithm")
{
    // The entries first: the framework makes the combo box from them on the first refresh.
    for (const auto& algorithm : offeredAlgorithms())
        choices.add(algorithm.name);
    for (std::size_t i = 0; i < offeredAlgorithms().size(); ++i)
        indexByAlgorithm.emplace(offeredAlgorithms()[i].value, static_cast<std::int32_t>(i));

    attachment = std::make_unique<quillmark::SettingAttachment>(algorithmSetting,
                                                                [this](const juce::var& algorithm)
                                                                {
                                                                    shownAlgorithm =
                                                                        static_cast<int>(algorithm);
                                                                    refresh();
                                                                });

    // The framework names a combo box after its selected item, so the name of the choice
    // goes on the property around it.
    const juce::String tooltip("The order in which the held notes are played: Random, Linear (up or down) "
                               "or Spiral (between the ends of the chord).");
    setTitle("Algorithm");
    setTooltip(tooltip);
    if (auto* box = dynamic_cast<juce::ComboBox*>(getChildComponent(0)))
    {
        box->setTitle("Algorithm");
        box->setTooltip(tooltip);
    }
}

AlgoChoiceComponent::~AlgoChoiceComponent() = default;

void AlgoChoiceComponent::setIndex(int newIndex)
{
    const auto index = static_cast<std::size_t>(static_cast<unsigned int>(newIndex));
    attachment->set(index < offeredAlgorithms().size() ? offeredAlgorithms()[index].value
                                                       : static_cast<std::int32_t>(AlgorithmType::Random));
}

int AlgoChoiceComponent::getIndex() const
{
    // The value shown while the attachment is being made; the setting's own afterwards, so a
    // second pick arriving before the first one's change message is compared with it.
    const int algorithm = attachment != nullptr ? static_cast<int>(attachment->get()) : shownAlgorithm;
    const auto found = indexByAlgorithm.find(algorithm);
    return found != indexByAlgorithm.end() ? found->second : -1;
}
} // namespace noteweft
