#pragma once

#include "gui/widgets/ValueListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

struct LinearParameters;

/** Options of the Linear note order: direction (Up or Down), zigzag, restart and the order
    of the chord (by pitch, or as played). */
class LinearAlgoOptionsComponent : public juce::Component
{
public:
    explicit LinearAlgoOptionsComponent(LinearParameters& linearParameters);
    ~LinearAlgoOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    LinearParameters& settings;
    juce::TextButton upButton, downButton;
    juce::ToggleButton zigzagToggle, restartToggle, playedOrderToggle;
    quillmark::ValueListener directionListener, zigzagListener, restartListener, orderListener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LinearAlgoOptionsComponent)
};
} // namespace noteweft
