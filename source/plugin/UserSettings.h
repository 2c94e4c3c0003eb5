#pragma once

#include <juce_core/juce_core.h>

namespace noteweft
{

/** The player's own folder and the settings kept there for every instance and session (the
    editor's zoom). Message thread only. */
namespace UserSettings
{
/** Quillmark/Noteweft in the user's application data folder ($XDG_CONFIG_HOME or ~/.config
    on Linux, %APPDATA% on Windows); the presets' folder lies in it. Not made until something
    is saved there. */
juce::File folder();

/** The settings file, "Settings.xml" in folder(). */
juce::File file();

/** The editor's zoom in percent as last kept, or `fallback` when none was kept or the file
    cannot be read. */
int editorZoom(int fallback);

/** Keeps the editor's zoom and every other value in the file; false when the file cannot
    be written, or cannot be read (it is then left alone, and the zoom is not kept). */
bool setEditorZoom(int percent);
} // namespace UserSettings
} // namespace noteweft
