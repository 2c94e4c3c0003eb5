#pragma once

#include "gui/SliderRowComponent.h"
#include "gui/widgets/BoxComponent.h"
#include "gui/widgets/SettingAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

class ParameterSet;

/** The "Pattern" box below the main panel: the octave range, the swing, the latch and the
    MIDI channel the notes go out on, each bound to its host parameter. */
class PatternComponent : public quillmark::BoxComponent
{
public:
    explicit PatternComponent(ParameterSet& parameterSet);
    ~PatternComponent() override;

    // Rows in layout order.
    SliderRowComponent octavesRow, swingRow;
    quillmark::BoxComponent latchRow; // the latch, then the output channel
    juce::ToggleButton latchToggle;
    SliderRowComponent channelRow;

private:
    quillmark::SettingAttachment latch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatternComponent)
};
} // namespace noteweft
