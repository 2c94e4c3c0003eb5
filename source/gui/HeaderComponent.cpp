#include "gui/HeaderComponent.h"

#include "gui/AboutComponent.h"
#include "gui/EditorZoom.h"
#include "plugin/FactoryPresets.h"
#include "plugin/ParameterSet.h"
#include "plugin/Presets.h"

namespace noteweft
{

HeaderComponent::HeaderComponent(ParameterSet& parameterSet) : parameters(parameterSet)
{
    titleLabel.setText(JucePlugin_Name, juce::dontSendNotification);
    titleLabel.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 32.0f, juce::Font::bold));
    titleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(titleLabel);

    menuButton.setButtonText("menu");
    menuButton.changeWidthToFitText();
    menuButton.setTriggeredOnMouseDown(true);
    menuButton.setTitle("Menu");
    menuButton.setTooltip("Open the menu: presets, zoom and About.");
    menuButton.onClick = [this] { showMenu(); };
    addAndMakeVisible(menuButton);

    presetLabel.setTitle("Preset");
    presetLabel.setJustificationType(juce::Justification::centredRight);
    presetLabel.setFont(juce::Font(15.0f, juce::Font::bold));
    presetLabel.setTooltip("The preset the settings came from; * marks changes since it was loaded.");
    addAndMakeVisible(presetLabel);

    errorLabel.setTitle("Preset error");
    errorLabel.setJustificationType(juce::Justification::centredRight);
    errorLabel.setFont(juce::Font(11.5f));
    errorLabel.setColour(juce::Label::textColourId, juce::Colour(0xffffb0a0));
    errorLabel.setMinimumHorizontalScale(0.7f);
    addAndMakeVisible(errorLabel);

    showPresetName();
    startTimerHz(4);
}

HeaderComponent::~HeaderComponent() = default;

void HeaderComponent::showMenu()
{
    // Disabled while the menu is open, so a second menu cannot open on top of the first.
    menuButton.setEnabled(false);

    juce::PopupMenu presets;
    const auto& names = FactoryPresets::names();
    for (int i = 0; i < names.size(); ++i)
        presets.addItem(firstFactoryPresetItemId + i, names[i]);
    presets.addSeparator();
    presets.addItem(savePresetItemId, juce::String::fromUTF8("Save Preset\xe2\x80\xa6"));
    presets.addItem(loadPresetItemId, juce::String::fromUTF8("Load Preset\xe2\x80\xa6"));

    juce::PopupMenu zoom;
    const int zoomNow = getZoom ? getZoom() : EditorZoom::standard;
    for (const int percent : EditorZoom::percentages)
        zoom.addItem(firstZoomItemId + percent, juce::String(percent) + "%", true, percent == zoomNow);

    juce::PopupMenu menu;
    menu.addSubMenu("Presets", presets);
    menu.addSubMenu("Zoom", zoom);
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
    const auto& names = FactoryPresets::names();
    if (chosenItemId == aboutItemId)
        showAboutDialog();
    else if (chosenItemId == savePresetItemId || chosenItemId == loadPresetItemId)
        openFileChooser(chosenItemId == savePresetItemId);
    else if (const int percent = chosenItemId - firstZoomItemId; EditorZoom::isOffered(percent))
    {
        if (onZoomChosen)
            onZoomChosen(percent);
    }
    else if (const int index = chosenItemId - firstFactoryPresetItemId; index >= 0 && index < names.size())
    {
        Presets::loadFactory(parameters, names[index]);
        showError({});
        showPresetName();
    }
    menuButton.setEnabled(true);
}

void HeaderComponent::openFileChooser(bool forSaving)
{
    if (forSaving)
    {
        openSaveDialog();
        return;
    }
    fileChooser = std::make_unique<juce::FileChooser>("Load Preset", Presets::userFolder(),
                                                      juce::String("*") + Presets::fileExtension);
    // The chooser belongs to this component, so it closes with the editor and its answer
    // never reaches a component that is gone.
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode |
                                 juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();
                                 if (file != juce::File())
                                     loadPresetFile(file);
                             });
}

void HeaderComponent::openSaveDialog()
{
    // The framework's own browser, not a native chooser: only it tells the folder shown apart
    // from the name typed, which must neither lead out of that folder nor replace a preset
    // unasked once its extension is added.
    const auto name = parameters.presetName.toString();
    saveBrowser = std::make_unique<juce::FileBrowserComponent>(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        Presets::userFolder().getChildFile((name.isNotEmpty() ? name : juce::String("My Preset")) +
                                           Presets::fileExtension),
        &presetFilter, nullptr);
    saveDialog = std::make_unique<juce::FileChooserDialogBox>(
        "Save Preset", juce::String(), *saveBrowser, false,
        getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        nullptr); // a window of its own
    saveDialog->centreWithDefaultSize(this);
    saveDialog->enterModalState(true,
                                juce::ModalCallbackFunction::create(
                                    [safe = juce::Component::SafePointer<HeaderComponent>(this)](int result)
                                    {
                                        if (safe != nullptr)
                                            safe->saveDialogClosed(result);
                                    }));
}

void HeaderComponent::saveDialogClosed(int result)
{
    const auto folder = saveBrowser->getRoot();
    const auto chosen = saveBrowser->getSelectedFile(0);
    saveDialog.reset();
    saveBrowser.reset();
    if (result != 0 && chosen != folder)
        savePresetAs(folder, chosen.getRelativePathFrom(folder));
}

void HeaderComponent::savePresetAs(const juce::File& folder, const juce::String& typedName)
{
    juce::String error;
    const auto target = Presets::fileForName(folder, typedName, error);
    if (!target)
    {
        showError(error);
        return;
    }
    if (!target->exists())
    {
        savePresetFile(*target);
        return;
    }
    juce::AlertWindow::showAsync(
        juce::MessageBoxOptions()
            .withIconType(juce::MessageBoxIconType::QuestionIcon)
            .withTitle("Replace Preset")
            .withMessage("\"" + target->getFileName() + "\" already exists. Do you want to replace it?")
            .withButton("Replace")
            .withButton("Cancel")
            .withAssociatedComponent(this),
        [safe = juce::Component::SafePointer<HeaderComponent>(this), file = *target](int button)
        {
            if (safe != nullptr && button == 1)
                safe->savePresetFile(file);
        });
}

void HeaderComponent::savePresetFile(const juce::File& file)
{
    juce::String error;
    const auto target = file.hasFileExtension(Presets::fileExtension)
                            ? file
                            : file.getSiblingFile(file.getFileName() + Presets::fileExtension);
    showError(Presets::saveFile(parameters, target, error) ? juce::String() : error);
    showPresetName();
}

void HeaderComponent::loadPresetFile(const juce::File& file)
{
    juce::String error;
    showError(Presets::loadFile(parameters, file, error) ? juce::String() : error);
    showPresetName();
}

void HeaderComponent::showError(const juce::String& error)
{
    // The line is narrow: it gives the reason for the file just chosen, and its tooltip the
    // whole message with the file's name.
    auto reason = error.fromFirstOccurrenceOf(": ", false, false);
    if (reason.isEmpty())
        reason = error;
    errorLabel.setText(reason.substring(0, 1).toUpperCase() + reason.substring(1),
                       juce::dontSendNotification);
    errorLabel.setTooltip(error);
}

void HeaderComponent::showPresetName()
{
    const auto name = parameters.presetName.toString();
    const auto text =
        name.isEmpty() ? juce::String() : name + (Presets::isModified(parameters) ? modifiedMark : "");
    if (presetLabel.getText() != text)
        presetLabel.setText(text, juce::dontSendNotification);
}

void HeaderComponent::timerCallback()
{
    showPresetName();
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

    // The preset's name and its error line share the space right of the title.
    const int left = titleLabel.getRight() + 5;
    const int width = getWidth() - 10 - left;
    presetLabel.setBounds(left, 4, width, 22);
    errorLabel.setBounds(left, 26, width, 18);
}
} // namespace noteweft
