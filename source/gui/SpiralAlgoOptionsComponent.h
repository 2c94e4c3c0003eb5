#pragma once

#include "gui/widgets/ButtonGroupComponent.h"
#include "gui/widgets/ValueListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

struct SpiralParameters;

/** Options of the Spiral note order: the starting end (Top or Bottom) and the direction
    (In, Out, InOut, OutIn). */
class SpiralAlgoOptionsComponent : public juce::Component
{
public:
    explicit SpiralAlgoOptionsComponent(SpiralParameters& spiralParameters);
    ~SpiralAlgoOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    SpiralParameters& settings;
    juce::TextButton topButton, bottomButton;
    juce::TextButton inButton, outButton, inOutButton, outInButton;
    quillmark::ButtonGroupComponent directionGroup;
    quillmark::ValueListener directionListener, startPositionListener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpiralAlgoOptionsComponent)
};
} // namespace noteweft
