#pragma once

#include "gui/ParameterSlider.h"
#include "gui/widgets/BoxComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** One row of a panel: a label beside the slider of a host parameter, both showing the same
    tooltip. The label takes the first sixth of the row and the slider the rest, unless the
    owner sets other tracks (for controls it adds after them). */
class SliderRowComponent : public quillmark::BoxComponent
{
public:
    /** `accessibleTitle` names the slider for assistive technology where the label alone
        would repeat another row's ("Range") or say too little; empty: the label's text. */
    SliderRowComponent(juce::RangedAudioParameter& parameter, const juce::String& labelText,
                       const juce::String& tooltip, const juce::String& accessibleTitle = {});
    ~SliderRowComponent() override;

    juce::Label label;
    ParameterSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SliderRowComponent)
};
} // namespace noteweft
