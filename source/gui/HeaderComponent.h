#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** The title bar of the editor: the product name and the menu with "About". */
class HeaderComponent : public juce::Component
{
public:
    HeaderComponent();
    ~HeaderComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Handles the menu's result: "About" opens the dialog; the menu button is usable
        again in every case. */
    void menuClosed(int chosenItemId);

    /** Opens a new, non-blocking About dialog. */
    static void showAboutDialog();

    static constexpr int aboutItemId = 1;
    static constexpr juce::uint32 backgroundColour = 0xff060660;

    juce::Label titleLabel;
    juce::TextButton menuButton;

private:
    void showMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderComponent)
};
} // namespace noteweft
