#pragma once

#include "gui/ParameterSlider.h"
#include "gui/SpeedTypeChoiceComponent.h"
#include "gui/widgets/BoxComponent.h"
#include "gui/widgets/OverlayComponent.h"
#include "gui/widgets/ValueListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace noteweft
{

class ParameterSet;

/** The main parameter panel: speed with its speed type, probability, gate, velocity (from
    the slider or the keys) and timing, each control bound to its host parameter. The speed type decides which
   of the three speed sliders is shown. */
class PropertyComponent : public juce::Component
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    explicit PropertyComponent(ParameterSet& parameterSet);
    ~PropertyComponent() override;

    /** Shows the speed slider of this speed type (if it is one) and updates the chooser. */
    void speedTypeChanged(int index);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Members are declared in the order they are added and laid out; each attachment
    // follows its slider so it is destroyed first.
    ParameterSet& parameters;
    juce::Value speedTypeValue;

    quillmark::BoxComponent speedBox{quillmark::horizontal};
    SpeedTypeChoiceComponent speedTypeChoice;
    OverlayComponent<juce::Slider> speedSliders;
    ParameterSlider noteSpeedSlider, barSpeedSlider, msecSpeedSlider;
    std::unique_ptr<SliderAttachment> noteSpeedAttachment, barSpeedAttachment, msecSpeedAttachment;
    quillmark::ValueListener speedTypeListener;

    juce::Label probabilityLabel;
    ParameterSlider probabilitySlider;
    std::unique_ptr<SliderAttachment> probabilityAttachment;

    quillmark::BoxComponent gateRow;
    juce::Label gateLabel;
    ParameterSlider gateSlider;
    std::unique_ptr<SliderAttachment> gateAttachment;

    quillmark::BoxComponent gateRangeRow;
    juce::Label gateRangeLabel;
    ParameterSlider gateRangeSlider;
    std::unique_ptr<SliderAttachment> gateRangeAttachment;

    quillmark::BoxComponent velocityRow;
    juce::Label velocityLabel;
    ParameterSlider velocitySlider;
    std::unique_ptr<SliderAttachment> velocityAttachment;
    juce::ToggleButton velocityFromKeysToggle; // "Velocity From": off "Slider", on "Keys"
    std::unique_ptr<ButtonAttachment> velocitySourceAttachment;
    juce::Value velocitySourceValue;
    quillmark::ValueListener velocitySourceListener;

    quillmark::BoxComponent velocityRangeRow;
    juce::Label velocityRangeLabel;
    ParameterSlider velocityRangeSlider;
    std::unique_ptr<SliderAttachment> velocityRangeAttachment;

    quillmark::BoxComponent advanceRow;
    juce::Label advanceLabel;
    ParameterSlider advanceSlider;
    std::unique_ptr<SliderAttachment> advanceAttachment;

    quillmark::BoxComponent delayRow;
    juce::Label delayLabel;
    ParameterSlider delaySlider;
    std::unique_ptr<SliderAttachment> delayAttachment;

    quillmark::BoxComponent gateBox{quillmark::vertical};
    quillmark::BoxComponent velocityBox{quillmark::vertical};
    quillmark::BoxComponent timingBox{quillmark::vertical};

private:
    /** Sets up one labelled row: texts, tooltips and the slider's attachment; the value box
        shows the parameter's text with its unit. */
    std::unique_ptr<SliderAttachment> setUpRow(juce::Label& label, juce::Slider& slider,
                                               const juce::String& text, const juce::String& tooltip,
                                               const juce::String& parameterId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PropertyComponent)
};
} // namespace noteweft
