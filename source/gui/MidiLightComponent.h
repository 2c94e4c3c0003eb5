#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** A light with the word "MIDI" beside it, lit while MIDI arrives. It only shows; the
    strip around it decides when it is lit. */
class MidiLightComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int diameter = 12;

    MidiLightComponent();

    void setLit(bool shouldBeLit);
    bool isLit() const noexcept { return lit; }
    /** Where the light itself is drawn. */
    juce::Rectangle<float> lightArea() const;

    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLightComponent)
};
} // namespace noteweft
