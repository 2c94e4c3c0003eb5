#pragma once

#include "gui/widgets/Orientation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmark
{
/** A row or column of toggle buttons that form one radio group and are drawn as one
    segmented strip: each button is connected to its neighbours.

    The group does not own its buttons: the owner keeps them as members and hands them
    over with add(). */
class ButtonGroupComponent : public juce::GroupComponent
{
public:
    ButtonGroupComponent();
    ~ButtonGroupComponent() override;

    /** Makes the button a visible child and a toggling member of this group's radio group. */
    void add(juce::Button& button);

    /** Moves every member, present and future, to the given radio group. */
    void setRadioGroupId(int newRadioGroupId);

    void paint(juce::Graphics& g) override;
    void resized() override;

    int orientation = horizontal;
    int radioGroupId = 1001;
    bool framed = false;
    juce::Array<juce::Button*> buttons;
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButtonGroupComponent)
};
} // namespace quillmark
