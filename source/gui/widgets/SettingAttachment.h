#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quillmark
{
/** The one way a control other than a slider is bound to a setting, whichever kind the
    setting is: a host parameter or a juce::Value.

    The control is shown the setting's value at once and again after every change, whatever
    made it (the control itself, a preset, a host restoring its state, automation), always on
    the message thread; it writes through set(). A host parameter is followed through the
    parameter itself: a value taken from the parameter tree would be left behind when the
    tree's state is replaced (a preset or a host's state does that). A juce::Value setting is
    followed through a value of the attachment's own that refers to it.

    The attachment stops listening when it is destroyed, and unbinds the buttons it bound, so
    it is declared after the controls it shows. */
class SettingAttachment
{
public:
    /** Shows the setting's value: a parameter's plain value (a choice's index, a toggle's 0
        or 1) or the juce::Value's content. */
    using Show = std::function<void(const juce::var& value)>;

    /** A button standing for one value of the setting. */
    struct ButtonChoice
    {
        juce::Button& button;
        int value;
    };

    SettingAttachment(juce::RangedAudioParameter& parameter, Show show);
    SettingAttachment(const juce::Value& setting, Show show);

    /** A toggle, on while the setting holds `onValue`; a click writes `onValue` or
        `offValue`. */
    SettingAttachment(juce::RangedAudioParameter& parameter, juce::Button& toggle, int onValue = 1,
                      int offValue = 0);
    SettingAttachment(const juce::Value& setting, juce::Button& toggle, int onValue = 1, int offValue = 0);

    /** Buttons of one radio group: the one standing for the setting's value is lit, none for
        a value that none stands for; a click that lights one writes its value. */
    SettingAttachment(juce::RangedAudioParameter& parameter, std::vector<ButtonChoice> choices);
    SettingAttachment(const juce::Value& setting, std::vector<ButtonChoice> choices);

    ~SettingAttachment();

    SettingAttachment(const SettingAttachment&) = delete;
    SettingAttachment& operator=(const SettingAttachment&) = delete;

    /** Writes the setting: a parameter as one complete gesture, so the host hears of it. */
    void set(const juce::var& value);
    /** The setting's value now. */
    juce::var get() const;

private:
    class Binding;
    class ParameterBinding;
    class ValueBinding;

    void bindToggle(juce::Button& toggle, int onValue, int offValue);
    void bindChoices(std::vector<ButtonChoice> choices);
    static Show showToggle(juce::Button& toggle, int onValue);
    static Show showChoices(const std::vector<ButtonChoice>& choices);

    std::unique_ptr<Binding> binding;
    std::vector<juce::Button*> boundButtons;
};
} // namespace quillmark
