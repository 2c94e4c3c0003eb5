#pragma once

#include "gui/ParameterSlider.h"
#include "gui/widgets/BoxComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace noteweft
{

class ParameterSet;

/** The "Pattern" box below the main panel: the octave range, the swing, the latch and the
    MIDI channel the notes go out on, each bound to its host parameter. */
class PatternComponent : public quillmark::BoxComponent
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    explicit PatternComponent(ParameterSet& parameterSet);
    ~PatternComponent() override;

    void resized() override;

    // Rows in layout order; each attachment follows its control so it is destroyed first.
    quillmark::BoxComponent octavesRow;
    juce::Label octavesLabel;
    ParameterSlider octavesSlider;
    std::unique_ptr<SliderAttachment> octavesAttachment;

    quillmark::BoxComponent swingRow;
    juce::Label swingLabel;
    ParameterSlider swingSlider;
    std::unique_ptr<SliderAttachment> swingAttachment;

    quillmark::BoxComponent latchRow; // also holds the output channel
    juce::ToggleButton latchToggle;
    std::unique_ptr<ButtonAttachment> latchAttachment;
    juce::Label channelLabel;
    ParameterSlider channelSlider;
    std::unique_ptr<SliderAttachment> channelAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatternComponent)
};
} // namespace noteweft
