#pragma once

#include "gui/widgets/ButtonGroupComponent.h"
#include "gui/widgets/SettingAttachment.h"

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

    juce::TextButton upButton, downButton;
    quillmark::ButtonGroupComponent directionGroup;
    juce::ToggleButton zigzagToggle, restartToggle, playedOrderToggle;

private:
    quillmark::SettingAttachment direction, zigzag, restart, order;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LinearAlgoOptionsComponent)
};
} // namespace noteweft
