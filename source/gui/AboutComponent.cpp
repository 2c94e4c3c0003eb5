#include "gui/AboutComponent.h"

#include "gui/AboutText.h"

namespace noteweft
{

AboutComponent::AboutComponent() : text(juce::String())
{
    // Readable at arm's length: body-sized type, room around it and between the lines, in
    // the dark scheme's colours like the editor.
    text.setMultiLine(true, true);
    text.setFont(juce::Font(16.0f));
    text.setIndents(18, 14);
    text.setLineSpacing(1.15f);
    text.setScrollbarsShown(true);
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

    setOpaque(true);
    setSize(textWidth, textHeight + buttonStripHeight);
}

AboutComponent::~AboutComponent() = default;

void AboutComponent::paint(juce::Graphics& g)
{
    // The strip below the text in the scheme's background, not the dialog's.
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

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
