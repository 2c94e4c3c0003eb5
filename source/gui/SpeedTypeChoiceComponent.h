#pragma once

#include "gui/widgets/SettingAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace noteweft
{

/** The speed-type chooser ("note", "bar", "msec") in the speed box, bound to the
    Speed Type parameter: its index is the speed-type number. It shows only its combo box,
    without a property label or a background of its own. */
class SpeedTypeChoiceComponent : public juce::ChoicePropertyComponent
{
public:
    explicit SpeedTypeChoiceComponent(juce::RangedAudioParameter& speedType);
    ~SpeedTypeChoiceComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void setIndex(int newIndex) override;
    int getIndex() const override;

private:
    int shownIndex = 0;
    std::unique_ptr<quillmark::SettingAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpeedTypeChoiceComponent)
};
} // namespace noteweft
