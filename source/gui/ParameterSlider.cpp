#include "ParameterSlider.h"

namespace noteweft
{

ParameterSlider::ParameterSlider()
{
    setWantsKeyboardFocus(true);
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::setTooltip(const juce::String& newTooltip)
{
    juce::Slider::setTooltip(newTooltip);
    // The value box takes the slider's tooltip only when it is created, which happens
    // before any tooltip is set.
    for (auto* child : getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*>(child))
            valueBox->setTooltip(newTooltip);
}

void ParameterSlider::mouseDown(const juce::MouseEvent& event)
{
    ignoringPress = event.mods.isPopupMenu();
    if (!ignoringPress)
        juce::Slider::mouseDown(event);
}

void ParameterSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!ignoringPress)
        juce::Slider::mouseDrag(event);
}

void ParameterSlider::mouseUp(const juce::MouseEvent& event)
{
    if (ignoringPress)
        ignoringPress = false;
    else
        juce::Slider::mouseUp(event);
}

void ParameterSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick(event);
}
} // namespace noteweft
