#pragma once

#include "gui/PresetFileDialog.h"
#include "plugin/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace noteweft
{

class ParameterSet;

/** The title bar of the editor: the product name, the preset's name (marked while the
    settings differ from the preset's) between buttons that step to the previous and the next
    preset, a line for a preset that could not be read, and the menu with "Presets" (the
    factory presets, then the player's own from the Presets folder), "Zoom" and "About". */
class HeaderComponent : public juce::Component, private juce::Timer
{
public:
    explicit HeaderComponent(ParameterSet& parameters);
    ~HeaderComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Handles the menu's result: "About" opens the dialog, a factory or user preset is
        loaded, the save and load items open a file chooser, a zoom goes to `onZoomChosen`;
        the menu button is usable again in every case. */
    void menuClosed(int chosenItemId);

    /** The Presets sub-menu as it is now: the factory presets, the user presets (sub-folders
        as sub-menus), "Save Preset…" and "Load Preset…". */
    juce::PopupMenu presetsMenu();

    /** Loads the preset before or after the current one, in the order factory then user
        presets, going round at the ends. */
    void stepPreset(int direction);

    /** Opens a new, non-blocking About dialog, at the zoom of `zoomedLike` when given. */
    static void showAboutDialog(juce::Component* zoomedLike = nullptr);

    /** What the file choosers do with the file chosen: save or load it, showing why when
        that fails. */
    void savePresetFile(const juce::File& file);
    void loadPresetFile(const juce::File& file);

    /** What the save dialog does with the name typed in the folder shown: completes the name
        (Presets::fileForName), refuses one that leads out of the folder, and asks before it
        replaces a preset. */
    void savePresetAs(const juce::File& folder, const juce::String& typedName);

    /** Shows the preset's name as it is now, with " *" while the settings differ from the
        preset's (checked a few times a second); a name too long for the label loses its
        middle, and the tooltip has it whole. */
    void showPresetName();

    /** The text cut in the middle (with "…") to fit the width in this font; whole when it fits. */
    static juce::String elideMiddle(const juce::String& text, const juce::Font& font, float width);

    static constexpr int aboutItemId = 1;
    static constexpr int savePresetItemId = 2;
    static constexpr int loadPresetItemId = 3;
    /** The factory presets' items: this plus the preset's index. */
    static constexpr int firstFactoryPresetItemId = 100;
    /** The user presets' items: this plus the preset's index in the scan. */
    static constexpr int firstUserPresetItemId = 2000;
    /** The zoom items: this plus the percentage. */
    static constexpr int firstZoomItemId = 1000;
    static constexpr juce::uint32 backgroundColour = 0xff060660;
    static constexpr const char* modifiedMark = " *";

    /** The editor's zoom in percent, ticked in the menu, and what a choice of one does. */
    std::function<int()> getZoom;
    std::function<void(int)> onZoomChosen;

    juce::Label titleLabel;
    juce::TextButton menuButton;
    juce::TextButton previousPresetButton;
    juce::Label presetLabel;
    juce::TextButton nextPresetButton;
    juce::Label errorLabel;
    /** The platform's file chooser (loading), while there is one. */
    std::unique_ptr<juce::FileChooser> fileChooser;
    /** The editor's own chooser (saving always, loading where the platform has none), at its
        zoom, while there is one. */
    std::unique_ptr<PresetFileDialog> presetFileDialog;

private:
    void showMenu();
    void timerCallback() override;
    void showError(const juce::String& error);
    void showLoadError(const juce::String& plain, const juce::String& technical);
    /** Loads a user preset file, reporting a failure in plain words. */
    bool loadUserPreset(const juce::File& file);
    void openFileChooser(bool forSaving);

    ParameterSet& parameters;
    /** The user presets the open menu lists. */
    std::vector<juce::File> menuUserPresets;
    /** Where the last preset loaded here lies among factory then user presets; -1 when the
        settings came from elsewhere. */
    int currentPresetIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderComponent)
};
} // namespace noteweft
