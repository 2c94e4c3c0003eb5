#pragma once

#include "plugin/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace noteweft
{

class ParameterSet;

/** The title bar of the editor: the product name, the preset's name (marked while the
    settings differ from the preset's) with a line for a preset that could not be read, and
    the menu with "Presets", "Zoom" and "About". */
class HeaderComponent : public juce::Component, private juce::Timer
{
public:
    explicit HeaderComponent(ParameterSet& parameters);
    ~HeaderComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Handles the menu's result: "About" opens the dialog, a factory preset is loaded, the
        save and load items open a file chooser, a zoom goes to `onZoomChosen`; the menu
        button is usable again in every case. */
    void menuClosed(int chosenItemId);

    /** Opens a new, non-blocking About dialog. */
    static void showAboutDialog();

    /** What the file choosers do with the file chosen: save or load it, showing why when
        that fails. */
    void savePresetFile(const juce::File& file);
    void loadPresetFile(const juce::File& file);

    /** What the save dialog does with the name typed in the folder shown: completes the name
        (Presets::fileForName), refuses one that leads out of the folder, and asks before it
        replaces a preset. */
    void savePresetAs(const juce::File& folder, const juce::String& typedName);

    /** Shows the preset's name as it is now, with " *" while the settings differ from the
        preset's (checked a few times a second). */
    void showPresetName();

    static constexpr int aboutItemId = 1;
    static constexpr int savePresetItemId = 2;
    static constexpr int loadPresetItemId = 3;
    /** The factory presets' items: this plus the preset's index. */
    static constexpr int firstFactoryPresetItemId = 100;
    /** The zoom items: this plus the percentage. */
    static constexpr int firstZoomItemId = 1000;
    static constexpr juce::uint32 backgroundColour = 0xff060660;
    static constexpr const char* modifiedMark = " *";

    /** The editor's zoom in percent, ticked in the menu, and what a choice of one does. */
    std::function<int()> getZoom;
    std::function<void(int)> onZoomChosen;

    juce::Label titleLabel;
    juce::TextButton menuButton;
    juce::Label presetLabel;
    juce::Label errorLabel;
    /** The open file chooser (loading), while there is one. */
    std::unique_ptr<juce::FileChooser> fileChooser;
    /** The open save dialog and its browser, while there is one; the browser's filter
        outlives them. */
    const juce::WildcardFileFilter presetFilter{juce::String("*") + Presets::fileExtension, "*", "Presets"};
    std::unique_ptr<juce::FileBrowserComponent> saveBrowser;
    std::unique_ptr<juce::FileChooserDialogBox> saveDialog;

private:
    void showMenu();
    void timerCallback() override;
    void showError(const juce::String& error);
    void openFileChooser(bool forSaving);
    void openSaveDialog();
    void saveDialogClosed(int result);

    ParameterSet& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderComponent)
};
} // namespace noteweft
