#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace noteweft
{

/** The editor's slider for a host parameter: a framework slider that Tab reaches (its arrow
    keys then move the value), whose value box shows the slider's tooltip, and which leaves
    its value alone on a right-click (or any click that asks for a context menu), where the
    framework's slider would jump to the clicked point.

    Made with its parameter, it is bound to it by the framework's slider attachment: its
    range, step and texts are the parameter's, and it follows the parameter whatever changes
    it. */
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider();
    explicit ParameterSlider(juce::RangedAudioParameter& parameter);
    ~ParameterSlider() override;

    /** Sets the tooltip of the slider and of its value box. */
    void setTooltip(const juce::String& newTooltip) override;

    /** Adds a line to the value box's tooltip only: how to type a value into it. */
    void setTypingHint(const juce::String& hint);

    /** Text with no number in it is no value: the value stays as it was, where the framework
        would read it as 0 and move the control to its minimum. */
    double getValueFromText(const juce::String& text) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    void childrenChanged() override { applyValueBoxTooltip(); }
    void applyValueBoxTooltip();

    juce::String typingHint;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    /** Set from a context-menu press to its release: the drag and release that follow it
        are not the slider's either. */
    bool ignoringPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ParameterSlider)
};
} // namespace noteweft
