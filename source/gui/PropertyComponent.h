#pragma once

#include "gui/ParameterSlider.h"
#include "gui/SliderRowComponent.h"
#include "gui/SpeedTypeChoiceComponent.h"
#include "gui/widgets/BoxComponent.h"
#include "gui/widgets/OverlayComponent.h"
#include "gui/widgets/SettingAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

class ParameterSet;

/** The main parameter panel: speed with its speed type, probability, gate, velocity (from
    the slider or the keys) and timing, each control bound to its host parameter. The speed
    type decides which of the three speed sliders is shown. */
class PropertyComponent : public juce::Component
{
public:
    explicit PropertyComponent(ParameterSet& parameterSet);
    ~PropertyComponent() override;

    /** Shows the speed slider of this speed type (if it is one) and updates the chooser. */
    void speedTypeChanged(int index);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Members in the order they are built: each attachment after what it shows.
    ParameterSet& parameters;

    ParameterSlider noteSpeedSlider, barSpeedSlider, msecSpeedSlider;
    OverlayComponent<juce::Slider> speedSliders{{&noteSpeedSlider, &barSpeedSlider, &msecSpeedSlider}};
    SpeedTypeChoiceComponent speedTypeChoice;
    quillmark::BoxComponent speedBox{quillmark::horizontal};

    SliderRowComponent probabilityRow, gateRow, gateRangeRow, velocityRow, velocityRangeRow, advanceRow,
        delayRow;
    juce::ToggleButton velocityFromKeysToggle; // "Velocity From": off "Slider", on "Keys"

    quillmark::BoxComponent gateBox{quillmark::vertical};
    quillmark::BoxComponent velocityBox{quillmark::vertical};
    quillmark::BoxComponent timingBox{quillmark::vertical};

private:
    quillmark::SettingAttachment speedTypeShown;
    quillmark::SettingAttachment velocitySourceAttachment;
    /** With "Keys" the velocity slider has nothing to say and is dimmed. */
    quillmark::SettingAttachment velocitySourceShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PropertyComponent)
};
} // namespace noteweft
