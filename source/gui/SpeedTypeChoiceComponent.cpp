#include "gui/SpeedTypeChoiceComponent.h"

#include "engine/NoteValues.h"

namespace noteweft
{

namespace
{
constexpr int comboBoxSideInset = 8;
}

// No property name: the chooser sits inside the titled speed box and needs no label.
SpeedTypeChoiceComponent::SpeedTypeChoiceComponent() : juce::ChoicePropertyComponent(juce::String())
{
    for (const auto* name : speedTypeNames)
        choices.add(name);

    listener.onChange = [this](juce::Value&) { refresh(); };
    refresh();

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

void SpeedTypeChoiceComponent::paint(juce::Graphics& g)
{
    getLookAndFeel().drawPropertyComponentBackground(g, getWidth(), getHeight(), *this);
}

void SpeedTypeChoiceComponent::resized()
{
    if (auto* box = getChildComponent(0))
        box->setBounds(comboBoxSideInset, 0, juce::jmax(0, getWidth() - 2 * comboBoxSideInset), getHeight());
}

void SpeedTypeChoiceComponent::setIndex(int newIndex)
{
    value = newIndex;
}

int SpeedTypeChoiceComponent::getIndex() const
{
    return static_cast<int>(value.getValue());
}
} // namespace noteweft
