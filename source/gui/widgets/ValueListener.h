#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace quillmark
{
/** A juce::Value::Listener that forwards each change to one callback.

    It is created empty; the owner assigns `onChange` and registers it with addListener.
    It does not unregister itself: an owner whose watched value outlives it removes the
    listener in its own destructor. Callbacks arrive on the message thread. */
class ValueListener : public juce::Value::Listener
{
public:
    std::function<void(juce::Value&)> onChange;

    void valueChanged(juce::Value& value) override
    {
        if (onChange)
            onChange(value);
    }
};
} // namespace quillmark
