#include "gui/SpeedTypeChoiceComponent.h"

#include "engine/NoteValues.h"

namespace noteweft
{

namespace
{
constexpr int comboBoxSideInset = 8;
}

// No property name: the chooser sits inside the titled speed box and needs no label.
SpeedTypeChoiceComponent::SpeedTypeChoiceComponent(juce::RangedAudioParameter& speedType)
    : juce::ChoicePropertyComponent(juce::String())
{
    // The entries first: the framework makes the combo box from them on the first refresh.
    for (const auto* name : speedTypeNames)
        choices.add(name);
    attachment = std::make_unique<quillmark::SettingAttachment>(speedType,
                                                                [this](const juce::var& type)
                                                                {
                                                                    shownIndex = static_cast<int>(type);
                                                                    refresh();
                                                                });

    // The framework names a combo box after its selected item, so the name of the choice
    // goes on the property around it.
    const juce::String tooltip("What the speed is set in: a note value, a number of notes per bar, or "
                               "milliseconds.");
    setTitle("Speed type");
    setTooltip(tooltip);
    if (auto* box = dynamic_cast<juce::ComboBox*>(getChildComponent(0)))
    {
        box->setTitle("Speed type");
        box->setTooltip(tooltip);
    }
}

SpeedTypeChoiceComponent::~SpeedTypeChoiceComponent() = default;

void SpeedTypeChoiceComponent::paint(juce::Graphics&)
{
    // Nothing of its own: a property background here would cover the speed box's frame.
}

void SpeedTypeChoiceComponent::resized()
{
    if (auto* box = getChildComponent(0))
        box->setBounds(comboBoxSideInset, 0, juce::jmax(0, getWidth() - 2 * comboBoxSideInset), getHeight());
}

void SpeedTypeChoiceComponent::setIndex(int newIndex)
{
    attachment->set(newIndex);
}

int SpeedTypeChoiceComponent::getIndex() const
{
    // The value shown while the attachment is being made; the parameter's own afterwards.
    return attachment != nullptr ? static_cast<int>(attachment->get()) : shownIndex;
}
} // namespace noteweft
