#pragma once

#include "widgets/ValueListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace noteweft
{

class ParameterSet;

/** Options of the Random note order: the key (shown in hexadecimal, renewed by
    "New Seed") and "Replace". */
class RandomAlgoOptionsComponent : public juce::Component
{
public:
    explicit RandomAlgoOptionsComponent(ParameterSet& parameterSet);
    ~RandomAlgoOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The key as the key label shows it: lower-case hexadecimal of its unsigned 64-bit
        form, without leading zeros. */
    static juce::String formatKey(std::int64_t key);

    ParameterSet& parameters;
    juce::Value keyValue;
    juce::Value keyText;
    juce::TextButton newSeedButton;
    juce::ToggleButton replaceToggle;
    juce::Label seedLabel;
    juce::Label keyLabel{"RandomKeyLabel", "00000000"};
    quillmark::ValueListener keyListener, replaceListener;

private:
    void showKey();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomAlgoOptionsComponent)
};
} // namespace noteweft
