/*
 * Wraps the framework slider for host parameters. The parameter constructor first runs the default
 * one, which gives keyboard focus, and then attaches the parameter. A new tooltip, a new typing
 * hint or a change in the children each re-applies the combined tooltip to the value box. A
 * context-menu press is flagged in mouseDown, so the drag and release of that gesture are
 * swallowed too.
 */
#include "gui/ParameterSlider.h"

namespace noteweft
{

ParameterSlider::ParameterSlider()
{
    setWantsKeyboardFocus(true);
}

ParameterSlider::ParameterSlider(juce::RangedAudioParameter& parameter) : ParameterSlider()
{
    // No undo manager is passed, so edits go straight to the parameter.
    attachment = std::make_unique<juce::SliderParameterAttachment>(parameter, *this, nullptr);
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::setTooltip(const juce::String& newTooltip)
{
    juce::Slider::setTooltip(newTooltip);
    applyValueBoxTooltip();
}

void ParameterSlider::setTypingHint(const juce::String& hint)
{
    typingHint = hint;
    applyValueBoxTooltip();
}

void ParameterSlider::applyValueBoxTooltip()
{
    // The value box takes the slider's tooltip only when it is created, which happens
    // before any tooltip is set; a new look-and-feel makes a new box.
    const auto tooltip = typingHint.isEmpty() ? getTooltip() : getTooltip() + "\n" + typingHint;
    // Every Label child is taken as the value box. For example, the tooltip "Speed" with the hint
    // "Type 1/16" becomes "Speed\nType 1/16".
    for (auto* child : getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*>(child))
            valueBox->setTooltip(tooltip);
}

double ParameterSlider::getValueFromText(const juce::String& text)
{
    // For example, "abc" keeps the current value, while "1/16" or "-3" go on to the framework's
    // conversion.
    if (!text.containsAnyOf("0123456789"))
        return getValue();
    return juce::Slider::getValueFromText(text);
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
