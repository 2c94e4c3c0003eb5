#pragma once

#include "gui/widgets/ButtonGroupComponent.h"
#include "gui/widgets/SettingAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

struct SpiralParameters;

/** Options of the Spiral note order: the starting end (Top or Bottom) and the direction
    (In, Out, InOut, OutIn), each a labelled strip of buttons. */
class SpiralAlgoOptionsComponent : public juce::Component
{
public:
    explicit SpiralAlgoOptionsComponent(SpiralParameters& spiralParameters);
    ~SpiralAlgoOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Label startLabel;
    juce::TextButton topButton, bottomButton;
    quillmark::ButtonGroupComponent startGroup;
    juce::Label directionLabel;
    juce::TextButton inButton, outButton, inOutButton, outInButton;
    quillmark::ButtonGroupComponent directionGroup;

private:
    quillmark::SettingAttachment startPosition, direction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpiralAlgoOptionsComponent)
};
} // namespace noteweft
