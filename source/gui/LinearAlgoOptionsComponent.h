#pragma once

#include "widgets/ValueListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

struct LinearParameters;

/** Options of the Linear note order: direction (Up or Down), zigzag and restart. */
class LinearAlgoOptionsComponent : public juce::Component
{
public:
    explicit LinearAlgoOptionsComponent(LinearParameters& linearParameters);
    ~LinearAlgoOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    LinearParameters& settings;
    juce::TextButton upButton, downButton;
    juce::ToggleButton zigzagToggle, restartToggle;
    quillmark::ValueListener directionListener, zigzagListener, restartListener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LinearAlgoOptionsComponent)
};
} // namespace noteweft
