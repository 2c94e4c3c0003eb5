#include "HeaderComponent.h"

#include "AboutComponent.h"

namespace noteweft
{

HeaderComponent::HeaderComponent()
{
    titleLabel.setText(JucePlugin_Name, juce::dontSendNotification);
    titleLabel.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 32.0f, juce::Font::bold));
    titleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(titleLabel);

    menuButton.setButtonText("menu");
    menuButton.changeWidthToFitText();
    menuButton.setTriggeredOnMouseDown(true);
    menuButton.setTitle("Menu");
    menuButton.setTooltip("Open the menu.");
    menuButton.onClick = [this] { showMenu(); };
    addAndMakeVisible(menuButton);
}

HeaderComponent::~HeaderComponent() = default;

void HeaderComponent::showMenu()
{
    // Disabled while the menu is open, so a second menu cannot open on top of the first.
    menuButton.setEnabled(false);

    juce::PopupMenu menu;
    menu.addItem(aboutItemId, "About", true, false);

    // The menu is not tied to this component, so it can outlive the editor.
    menu.showMenuAsync(juce::PopupMenu::Options(),
                       [safeThis = juce::Component::SafePointer<HeaderComponent>(this)](int result)
                       {
                           if (safeThis != nullptr)
                               safeThis->menuClosed(result);
                           else if (result == aboutItemId)
                               showAboutDialog();
                       });
}

void HeaderComponent::menuClosed(int chosenItemId)
{
    if (chosenItemId == aboutItemId)
        showAboutDialog();
    menuButton.setEnabled(true);
}

void HeaderComponent::showAboutDialog()
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(new AboutComponent());
    options.dialogTitle = "ABOUT " + juce::String(JucePlugin_Name).toUpperCase();
    options.launchAsync();
}

void HeaderComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void HeaderComponent::resized()
{
    const double half = getHeight() * 0.5;
    const int buttonHeight = static_cast<int>(half);
    menuButton.setSize(getLookAndFeel().getTextButtonWidthToFitText(menuButton, buttonHeight), buttonHeight);
    menuButton.setTopLeftPosition(10, static_cast<int>(half * 0.5));

    titleLabel.setSize(200, getHeight() - 10);
    titleLabel.setCentrePosition(juce::roundToInt(getWidth() * 0.5), juce::roundToInt(getHeight() * 0.5));
}
} // namespace noteweft
