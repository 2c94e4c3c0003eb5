/*
 * Runs the editor's top bar: the title, the menu button, the preset name between its previous and
 * next buttons, and an error line under them. Each time the menu opens it is built fresh from the
 * factory names, a scan of the user folder, the zoom list and About. menuClosed decodes the chosen
 * item id by checking its ranges in turn. currentPresetIndex is a position in one list of factory
 * presets followed by user files; stepPreset moves through it, and -1 means the position is not
 * known. A 4 Hz timer redraws the preset name, so the change mark follows edits made anywhere.
 */
#include "gui/HeaderComponent.h"

#include "gui/AboutComponent.h"
#include "gui/EditorZoom.h"
#include "plugin/FactoryPresets.h"
#include "plugin/ParameterSet.h"
#include "plugin/Presets.h"
#include "plugin/UserPresetList.h"

#include <algorithm>

namespace noteweft
{

namespace
{
// Shared by the label's initial tooltip and showPresetName, which puts the preset's full name in
// front of it.
constexpr const char* presetTooltip =
    "The preset the settings came from; * marks changes since it was loaded.";
constexpr int stepButtonWidth = 26;

/** A user preset's item: its name without the extension. */
juce::String menuNameOf(const juce::File& file)
{
    // displayName gets the stem only, so the extension never appears in the menu.
    return UserPresetList::displayName(file.getFileNameWithoutExtension());
}

// Walks the folder tree recursively: files become items whose id is firstUserPresetItemId plus
// their index in list.files, and each subfolder becomes a submenu. menuClosed maps such an id back
// through menuUserPresets.
void addUserPresets(juce::PopupMenu& menu, const UserPresetList& list, const UserPresetList::Folder& folder)
{
    for (const int index : folder.presets)
        menu.addItem(HeaderComponent::firstUserPresetItemId + index,
                     menuNameOf(list.files[std::size_t(index)]));
    for (const auto& inner : folder.folders)
    {
        juce::PopupMenu sub;
        addUserPresets(sub, list, inner);
        menu.addSubMenu(inner.name, sub);
    }
}
} // namespace

HeaderComponent::HeaderComponent(ParameterSet& parameterSet) : parameters(parameterSet)
{
    titleLabel.setText(JucePlugin_Name, juce::dontSendNotification);
    titleLabel.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 32.0f, juce::Font::bold));
    titleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(titleLabel);

    menuButton.setButtonText("menu");
    menuButton.changeWidthToFitText();
    // Opens the menu on press rather than on release.
    menuButton.setTriggeredOnMouseDown(true);
    menuButton.setTitle("Menu");
    menuButton.setTooltip("Open the menu: presets, zoom and About.");
    menuButton.onClick = [this] { showMenu(); };
    addAndMakeVisible(menuButton);

    // A table of the two step buttons: -1 steps back and 1 steps forward, so both are set up by
    // one loop.
    const std::pair<juce::TextButton*, int> steps[] = {{&previousPresetButton, -1}, {&nextPresetButton, 1}};
    for (const auto& [button, direction] : steps)
    {
        const bool back = direction < 0;
        button->setButtonText(back ? "<" : ">");
        button->setTitle(back ? "Previous preset" : "Next preset");
        button->setTooltip(back ? "Load the previous preset: the factory presets, then yours."
                                : "Load the next preset: the factory presets, then yours.");
        // The direction is captured by value, so each button keeps its own step after the loop
        // ends.
        button->onClick = [this, step = direction] { stepPreset(step); };
        addAndMakeVisible(*button);
    }

    presetLabel.setTitle("Preset");
    presetLabel.setJustificationType(juce::Justification::centred);
    presetLabel.setFont(juce::Font(17.0f, juce::Font::bold));
    // A scale of 1 never squeezes the name; showPresetName shortens it with elideMiddle instead.
    presetLabel.setMinimumHorizontalScale(1.0f);
    presetLabel.setTooltip(presetTooltip);
    addAndMakeVisible(presetLabel);

    errorLabel.setTitle("Preset error");
    errorLabel.setJustificationType(juce::Justification::centred);
    errorLabel.setFont(juce::Font(14.0f));
    errorLabel.setColour(juce::Label::textColourId, juce::Colour(0xffffb0a0));
    // Error text may be squeezed down to 85 % before the label truncates it.
    errorLabel.setMinimumHorizontalScale(0.85f);
    addAndMakeVisible(errorLabel);

    showPresetName();
    // The name and its change mark are refreshed four times a second.
    startTimerHz(4);
}

HeaderComponent::~HeaderComponent() = default;

void HeaderComponent::showMenu()
{
    // Disabled while the menu is open, so a second menu cannot open on top of the first.
    menuButton.setEnabled(false);

    // Rescans the user folder and replaces menuUserPresets, so item ids match the files as this
    // menu shows them.
    const auto presets = presetsMenu();

    juce::PopupMenu zoom;
    // When getZoom is unset, the standard 100 % is ticked.
    const int zoomNow = getZoom ? getZoom() : EditorZoom::standard;
    for (const int percent : EditorZoom::percentages)
        zoom.addItem(firstZoomItemId + percent, juce::String(percent) + "%", true, percent == zoomNow);

    juce::PopupMenu menu;
    menu.addSubMenu("Presets", presets);
    menu.addSubMenu("Zoom", zoom);
    menu.addItem(aboutItemId, "About", true, false);

    // At the editor's zoom, below the button. The callback does not rely on this component,
    // which may be gone when the menu closes.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menuButton),
                       [safeThis = juce::Component::SafePointer<HeaderComponent>(this)](int result)
                       {
                           // If the header was destroyed while the menu was open, only About still
                           // acts, with no component to centre on.
                           if (safeThis != nullptr)
                               safeThis->menuClosed(result);
                           else if (result == aboutItemId)
                               showAboutDialog();
                       });
}

juce::PopupMenu HeaderComponent::presetsMenu()
{
    juce::PopupMenu presets;
    const auto& names = FactoryPresets::names();
    for (int i = 0; i < names.size(); ++i)
        presets.addItem(firstFactoryPresetItemId + i, names[i]);

    const auto user = UserPresetList::scan(Presets::userFolder());
    // A snapshot, so a chosen id still names the file that was shown even if the folder changes
    // before the choice arrives.
    menuUserPresets = user.files;
    if (!user.files.empty())
    {
        presets.addSeparator();
        addUserPresets(presets, user, user.top);
    }

    presets.addSeparator();
    presets.addItem(savePresetItemId, juce::String::fromUTF8("Save Preset\xe2\x80\xa6"));
    presets.addItem(loadPresetItemId, juce::String::fromUTF8("Load Preset\xe2\x80\xa6"));
    return presets;
}

// Steps through factory presets, then user files, and wraps at both ends. With 3 factory and 2
// user presets (count 5), forward from 4 gives (4+1+5)%5 = 0, the first factory preset, and back
// from 0 gives (0-1+5)%5 = 4, the last user file.
void HeaderComponent::stepPreset(int direction)
{
    const auto& names = FactoryPresets::names();
    const auto user = UserPresetList::scan(Presets::userFolder()).files;
    const int count = names.size() + int(user.size());
    if (count == 0)
        return;

    // Settings that came from elsewhere: the preset of the same name, if there is one.
    if (currentPresetIndex < 0 || currentPresetIndex >= count)
    {
        const auto name = parameters.presetName.toString();
        // indexOf gives -1 when no factory preset has this name; the user files are searched next.
        currentPresetIndex = names.indexOf(name);
        for (int i = 0; currentPresetIndex < 0 && i < int(user.size()); ++i)
            if (user[std::size_t(i)].getFileNameWithoutExtension() == name)
                currentPresetIndex = names.size() + i;
    }
    // When the position is still unknown, forward starts at the first preset and back at the last.
    const int next = currentPresetIndex < 0 ? (direction > 0 ? 0 : count - 1)
                                            : (currentPresetIndex + direction + count) % count;
    if (next < names.size())
    {
        Presets::loadFactory(parameters, names[next]);
        showError({});
        showPresetName();
    }
    else
        loadUserPreset(user[std::size_t(next - names.size())]);
    // Set even when a user file fails to load, so the next step counts on from that file.
    currentPresetIndex = next;
}

// The short reason goes in the error line and the technical detail in its tooltip; returns whether
// the load succeeded.
bool HeaderComponent::loadUserPreset(const juce::File& file)
{
    juce::String technical;
    auto problem = Presets::LoadProblem::none;
    const bool loaded = Presets::loadFile(parameters, file, technical, &problem);
    if (loaded)
        showError({});
    else
        showLoadError(Presets::plainLoadError(file, problem), technical);
    // Refreshed on both outcomes, since a failed load may still leave the name or the change mark
    // different.
    showPresetName();
    return loaded;
}

// Ids are tested in a fixed order: About, save or load, an offered zoom, the factory range, then
// the user range.
void HeaderComponent::menuClosed(int chosenItemId)
{
    const auto& names = FactoryPresets::names();
    const int userIndex = chosenItemId - firstUserPresetItemId;
    if (chosenItemId == aboutItemId)
        showAboutDialog(this);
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
        currentPresetIndex = index;
    }
    else if (userIndex >= 0 && userIndex < int(menuUserPresets.size()))
    {
        // The file's place now, which the next step counts from.
        const auto file = menuUserPresets[std::size_t(userIndex)];
        loadUserPreset(file);
        // Rescans because the file's position in the fresh list, not in the menu's snapshot, is
        // what stepPreset counts from; if the file is not found the position becomes -1.
        const auto user = UserPresetList::scan(Presets::userFolder()).files;
        const auto found = std::find(user.begin(), user.end(), file);
        currentPresetIndex = found != user.end() ? names.size() + int(found - user.begin()) : -1;
    }
    // Re-enabled after every result, undoing the disable in showMenu.
    menuButton.setEnabled(true);
}

void HeaderComponent::openFileChooser(bool forSaving)
{
    const auto folder = Presets::userFolder();
    const auto pattern = juce::String("*") + Presets::fileExtension;
    if (forSaving)
    {
        // The editor's own browser, never a native chooser: only it tells the folder shown apart
        // from the name typed, which must neither lead out of that folder nor replace a preset
        // unasked once its extension is added.
        const auto name = parameters.presetName.toString();
        // Suggests the current preset's name, or "My Preset" when it has none, inside the user
        // folder.
        const auto start = folder.getChildFile((name.isNotEmpty() ? name : juce::String("My Preset")) +
                                               Presets::fileExtension);
        presetFileDialog = PresetFileDialog::launch(
            "Save Preset", start, pattern,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, *this,
            [this](const juce::File& chosen, const juce::File& folderShown)
            {
                // If the result equals the folder shown, no name was typed and nothing is saved;
                // otherwise the typed part is passed as a path relative to that folder, for
                // fileForName to check.
                if (chosen != folderShown)
                    savePresetAs(folderShown, chosen.getRelativePathFrom(folderShown));
            });
        return;
    }
    // Without a platform dialog, loading also uses the editor's own browser.
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        presetFileDialog = PresetFileDialog::launch(
            "Load Preset", folder, pattern,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, *this,
            [this](const juce::File& chosen, const juce::File&) { loadPresetFile(chosen); });
        return;
    }
    fileChooser = std::make_unique<juce::FileChooser>("Load Preset", folder, pattern);
    // The chooser belongs to this component, so it closes with the editor and its answer
    // never reaches a component that is gone.
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode |
                                 juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();
                                 // A cancelled chooser returns an empty File, and nothing is
                                 // loaded.
                                 if (file != juce::File())
                                     loadPresetFile(file);
                             });
}

void HeaderComponent::savePresetAs(const juce::File& folder, const juce::String& typedName)
{
    juce::String error;
    const auto target = Presets::fileForName(folder, typedName, error);
    // fileForName gives no file when the typed name is refused, and explains why in error.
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
            // 1 is the result treated as "Replace"; if the header is gone by the time the answer
            // comes, nothing is written.
            if (safe != nullptr && button == 1)
                safe->savePresetFile(file);
        });
}

void HeaderComponent::savePresetFile(const juce::File& file)
{
    juce::String error;
    // Adds the extension when it is missing, so "Bass" is saved as its sibling "Bass" plus
    // fileExtension.
    const auto target = file.hasFileExtension(Presets::fileExtension)
                            ? file
                            : file.getSiblingFile(file.getFileName() + Presets::fileExtension);
    // An empty string on success clears any earlier error.
    showError(Presets::saveFile(parameters, target, error) ? juce::String() : error);
    showPresetName();
}

void HeaderComponent::loadPresetFile(const juce::File& file)
{
    // After a load from any path, stepping finds the position again by the preset's name; a failed
    // load keeps the old position.
    if (loadUserPreset(file))
        currentPresetIndex = -1; // found by its name when stepping on
}

void HeaderComponent::showLoadError(const juce::String& plain, const juce::String& technical)
{
    errorLabel.setText(plain, juce::dontSendNotification);
    errorLabel.setTooltip(technical);
}

// Shows only the part after the first ": ", capitalised: "Bass: no such file" displays "No such
// file", with the whole message as the tooltip. An empty error clears both the text and the
// tooltip.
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
    const auto whole =
        name.isEmpty() ? juce::String() : name + (Presets::isModified(parameters) ? modifiedMark : "");
    // The label's inner width is 0 or less before layout; the text then goes in unshortened until
    // resized calls this again.
    const auto room =
        float(presetLabel.getBorderSize().subtractedFrom(presetLabel.getLocalBounds()).getWidth());
    const auto text = room > 0.0f ? elideMiddle(whole, presetLabel.getFont(), room) : whole;
    // Compared first because the timer calls this four times a second, so nothing is set when
    // nothing has changed.
    if (presetLabel.getText() != text)
        presetLabel.setText(text, juce::dontSendNotification);
    const juce::String tooltip = name.isEmpty() ? juce::String(presetTooltip) : name + "\n" + presetTooltip;
    if (presetLabel.getTooltip() != tooltip)
        presetLabel.setTooltip(tooltip);
}

// Drops one character per pass from the middle; the start keeps the odd one. For "ABCDEFGH":
// "ABCD…FGH", then "ABC…FGH", then "ABC…GH", until the text fits. At keep 0 only the ellipsis is
// left, and the loop stops even if that is still too wide.
juce::String HeaderComponent::elideMiddle(const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat(text) <= width)
        return text;
    const auto ellipsis = juce::String::charToString(0x2026);
    // Keep as much of both ends as fits, the end (with the change mark) as long as the start.
    int keep = text.length();
    juce::String cut;
    do
    {
        --keep;
        const int tail = keep / 2;
        cut = text.substring(0, keep - tail).trimEnd() + ellipsis +
              text.substring(text.length() - tail).trimStart();
    } while (keep > 0 && font.getStringWidthFloat(cut) > width);
    return cut;
}

void HeaderComponent::timerCallback()
{
    showPresetName();
}

void HeaderComponent::showAboutDialog(juce::Component* zoomedLike)
{
    // The dialog owns the AboutComponent and deletes it when it closes.
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(new AboutComponent());
    options.dialogTitle = "ABOUT " + juce::String(JucePlugin_Name).toUpperCase();
    // Centred on the editor and drawn at its zoom; the dark scheme's own background.
    options.componentToCentreAround = zoomedLike;
    options.dialogBackgroundColour =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    options.launchAsync();
}

void HeaderComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void HeaderComponent::resized()
{
    const double half = getHeight() * 0.5;
    // The button is half the bar's height and starts a quarter of the way down, so it is centred:
    // at a height of 80 it is 40 high at y = 20.
    const int buttonHeight = static_cast<int>(half);
    menuButton.setSize(getLookAndFeel().getTextButtonWidthToFitText(menuButton, buttonHeight), buttonHeight);
    menuButton.setTopLeftPosition(10, static_cast<int>(half * 0.5));

    // A title 200 pixels wide and 10 shorter than the bar, centred in it.
    titleLabel.setSize(200, getHeight() - 10);
    titleLabel.setCentrePosition(juce::roundToInt(getWidth() * 0.5), juce::roundToInt(getHeight() * 0.5));

    // The preset's name between its step buttons, and its error line below, share the space
    // right of the title.
    auto area = juce::Rectangle<int>(titleLabel.getRight() + 5, 0, 0, getHeight()).withRight(getWidth() - 10);
    // The name row is 25 pixels high (28 minus 3 at the top), with a 26-pixel step button at each
    // end; the error line fills what is left of the area, down to 2 pixels above the bottom.
    auto nameRow = area.removeFromTop(28).withTrimmedTop(3);
    previousPresetButton.setBounds(nameRow.removeFromLeft(stepButtonWidth));
    nextPresetButton.setBounds(nameRow.removeFromRight(stepButtonWidth));
    presetLabel.setBounds(nameRow.reduced(4, 0));
    errorLabel.setBounds(area.withTrimmedBottom(2));
    // The label's width may have changed, so the name is elided again for the new room.
    showPresetName();
}
} // namespace noteweft
