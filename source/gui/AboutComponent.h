#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** The content of the About dialog: the read-only About text above a "Close" button, which
    dismisses the dialog around it (as Escape does). */
class AboutComponent : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr int textWidth = 640;
    static constexpr int textHeight = 420;
    static constexpr int buttonStripHeight = 40;

    juce::TextEditor text;
    juce::TextButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutComponent)
};
} // namespace noteweft
