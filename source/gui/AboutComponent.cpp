#include "gui/AboutComponent.h"

#include "gui/AboutText.h"

namespace noteweft
{

AboutComponent::AboutComponent() : text(juce::String())
{
    text.setMultiLine(true, true);
    text.setText(getAboutText(), false);
    text.setReadOnly(true);
    text.setTitle("About");
    text.setTooltip("Version and licence of " JucePlugin_Name ".");
    addAndMakeVisible(text);

    closeButton.setButtonText("Close");
    closeButton.setTooltip("Close this window.");
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    closeButton.onClick = [this]
    {
        // The dialog deletes itself, and this content with it, once it leaves its modal state.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState(0);
    };
    addAndMakeVisible(closeButton);

    setSize(textWidth, textHeight + buttonStripHeight);
}

AboutComponent::~AboutComponent() = default;

void AboutComponent::resized()
{
    auto area = getLocalBounds();
    text.setBounds(area.removeFromTop(textHeight));
    const int buttonHeight = buttonStripHeight - 14;
    const int buttonWidth = getLookAndFeel().getTextButtonWidthToFitText(closeButton, buttonHeight);
    closeButton.setBounds(
        area.withSizeKeepingCentre(buttonWidth, buttonHeight).withRightX(area.getRight() - 10));
}
} // namespace noteweft
