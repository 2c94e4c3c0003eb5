/*
 * Draws a round light with the word "MIDI" to its right, and reports the same lit state to
 * accessibility clients as read-only text. setLit is the only way the state changes, and it
 * repaints only when the state really changes, so the strip can call it on every refresh without
 * redrawing each time.
 */
#include "gui/MidiLightComponent.h"

#include "gui/EditorColours.h"

namespace noteweft
{

MidiLightComponent::MidiLightComponent()
{
    // The light only shows state: clicks and keyboard focus pass to the components around it.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

void MidiLightComponent::setLit(bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;
    lit = shouldBeLit;
    repaint();
}

juce::Rectangle<float> MidiLightComponent::lightArea() const
{
    // A square 12 pixels across, 8 pixels in from the left and centred vertically. In a component
    // 40 pixels high its top is at 14, and paint starts the word at its right edge (20) plus 6, so
    // at 26.
    return juce::Rectangle<float>(float(diameter), float(diameter))
        .withPosition(8.0f, (float(getHeight()) - float(diameter)) * 0.5f);
}

void MidiLightComponent::paint(juce::Graphics& g)
{
    const auto light = lightArea();
    g.setColour(juce::Colour(lit ? EditorColours::midiLight : EditorColours::midiLightOff));
    g.fillEllipse(light);
    g.setColour(findColour(juce::Slider::textBoxOutlineColourId));
    g.drawEllipse(light, 1.0f);

    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font(14.0f));
    g.drawText("MIDI", getLocalBounds().withTrimmedLeft(juce::roundToInt(light.getRight()) + 6),
               juce::Justification::centredLeft, false);
}

std::unique_ptr<juce::AccessibilityHandler> MidiLightComponent::createAccessibilityHandler()
{
    struct LightValue : juce::AccessibilityTextValueInterface
    {
        explicit LightValue(MidiLightComponent& l) : light(l) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            return light.isLit() ? "MIDI arriving" : "No MIDI arriving";
        }
        void setValueAsString(const juce::String&) override {}
        MidiLightComponent& light;
    };
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{std::make_unique<LightValue>(*this)});
}
} // namespace noteweft
