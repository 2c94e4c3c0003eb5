/*
 * Binds a control to a host parameter or to a juce::Value through one Binding interface, chosen by
 * which constructor runs. Each button-taking constructor first builds a Show function that sets
 * the buttons' toggle states without click notifications. It passes that function to the binding,
 * which calls it once at once and again on each change, and then sets the buttons' onClick
 * handlers to write back through set(). The destructor clears those handlers, so a later click on
 * a surviving button no longer reaches the attachment.
 */
#include "gui/widgets/SettingAttachment.h"

namespace quillmark
{

// The two ways of following a setting: set writes it, get reads it, and each subclass calls the
// Show it was given whenever the value changes.
class SettingAttachment::Binding
{
public:
    virtual ~Binding() = default;
    virtual void set(const juce::var& value) = 0;
    virtual juce::var get() const = 0;
};

/** Listens to the parameter itself, which outlives every replacement of the tree's state. */
class SettingAttachment::ParameterBinding final : public Binding
{
public:
    ParameterBinding(juce::RangedAudioParameter& parameterToFollow, Show show)
        : parameter(parameterToFollow),
          attachment(parameter, [show = std::move(show)](float plainValue) { show(juce::var(plainValue)); })
    {
        // Shows the parameter's present plain value once, so the control is right before any
        // change arrives.
        attachment.sendInitialUpdate();
    }

    void set(const juce::var& value) override
    {
        // The var is read as a double and narrowed to the float plain value the parameter takes;
        // the attachment wraps the write in a whole gesture.
        attachment.setValueAsCompleteGesture(static_cast<float>(static_cast<double>(value)));
    }

    // Maps the normalised value back to the plain range, so get returns the same units that show
    // receives.
    juce::var get() const override { return parameter.convertFrom0to1(parameter.getValue()); }

private:
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;
};

/** Listens on a value of its own, so the listener goes when the binding does. */
class SettingAttachment::ValueBinding final : public Binding, private juce::Value::Listener
{
public:
    ValueBinding(const juce::Value& setting, Show showValue) : show(std::move(showValue))
    {
        // This Value shares the setting's source, so writes through either one reach both, while
        // the listener hangs only on this Value and goes when the binding does.
        value.referTo(setting);
        value.addListener(this);
        // The initial show, before any change has happened.
        show(value.getValue());
    }

    void set(const juce::var& newValue) override { value = newValue; }
    juce::var get() const override { return value.getValue(); }

private:
    void valueChanged(juce::Value& changed) override { show(changed.getValue()); }

    Show show;
    juce::Value value;
};

SettingAttachment::SettingAttachment(juce::RangedAudioParameter& parameter, Show show)
    : binding(std::make_unique<ParameterBinding>(parameter, std::move(show)))
{
}

SettingAttachment::SettingAttachment(const juce::Value& setting, Show show)
    : binding(std::make_unique<ValueBinding>(setting, std::move(show)))
{
}

// The delegating constructor builds the binding, which already shows the value; onClick is bound
// only afterwards.
SettingAttachment::SettingAttachment(juce::RangedAudioParameter& parameter, juce::Button& toggle, int onValue,
                                     int offValue)
    : SettingAttachment(parameter, showToggle(toggle, onValue))
{
    bindToggle(toggle, onValue, offValue);
}

SettingAttachment::SettingAttachment(const juce::Value& setting, juce::Button& toggle, int onValue,
                                     int offValue)
    : SettingAttachment(setting, showToggle(toggle, onValue))
{
    bindToggle(toggle, onValue, offValue);
}

SettingAttachment::SettingAttachment(juce::RangedAudioParameter& parameter, std::vector<ButtonChoice> choices)
    : SettingAttachment(parameter, showChoices(choices))
{
    bindChoices(std::move(choices));
}

SettingAttachment::SettingAttachment(const juce::Value& setting, std::vector<ButtonChoice> choices)
    : SettingAttachment(setting, showChoices(choices))
{
    bindChoices(std::move(choices));
}

SettingAttachment::~SettingAttachment()
{
    // Each bound lambda captures this, so its handler is cleared before the attachment is gone.
    for (auto* button : boundButtons)
        button->onClick = nullptr;
}

void SettingAttachment::set(const juce::var& value)
{
    binding->set(value);
}

juce::var SettingAttachment::get() const
{
    return binding->get();
}

SettingAttachment::Show SettingAttachment::showToggle(juce::Button& toggle, int onValue)
{
    // Shown without a click message: only the user's clicks write the setting.
    return [&toggle, onValue](const juce::var& value)
    { toggle.setToggleState(static_cast<int>(value) == onValue, juce::dontSendNotification); };
}

SettingAttachment::Show SettingAttachment::showChoices(const std::vector<ButtonChoice>& choices)
{
    // Copies each button's address and value into the Show, because the constructor moves the
    // choices vector into bindChoices right after this call.
    std::vector<std::pair<juce::Button*, int>> buttons;
    for (const auto& choice : choices)
        buttons.emplace_back(&choice.button, choice.value);
    return [buttons](const juce::var& value)
    {
        // Every button is set, not only the one lit: a value none stands for lights none.
        for (const auto& [button, buttonValue] : buttons)
            button->setToggleState(static_cast<int>(value) == buttonValue, juce::dontSendNotification);
    };
}

void SettingAttachment::bindToggle(juce::Button& toggle, int onValue, int offValue)
{
    boundButtons.push_back(&toggle);
    // The state is read after the click has flipped it: lit writes onValue, unlit writes offValue,
    // e.g. with the defaults lighting writes 1 and clearing writes 0.
    toggle.onClick = [this, &toggle, onValue, offValue]
    { set(toggle.getToggleState() ? onValue : offValue); };
}

void SettingAttachment::bindChoices(std::vector<ButtonChoice> choices)
{
    for (const auto& choice : choices)
    {
        auto& button = choice.button;
        boundButtons.push_back(&button);
        // A radio group also "clicks" the buttons it turns off: only the one lit writes.
        button.onClick = [this, &button, value = choice.value]
        {
            if (button.getToggleState())
                set(value);
        };
    }
}
} // namespace quillmark
