#pragma once

#include "gui/widgets/ValueListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** The speed-type chooser ("note", "bar", "msec") in the speed box. Its index is the
    speed-type number, read from and written to `value`, which the owner makes refer to
    the "speed_type" parameter. It shows only its combo box, without a property label. */
class SpeedTypeChoiceComponent : public juce::ChoicePropertyComponent
{
public:
    SpeedTypeChoiceComponent();
    ~SpeedTypeChoiceComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void setIndex(int newIndex) override;
    int getIndex() const override;

    juce::Value value;
    quillmark::ValueListener listener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpeedTypeChoiceComponent)
};
} // namespace noteweft
