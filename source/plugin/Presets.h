#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace noteweft
{

class ParameterSet;

/** Loading and saving presets: the factory ones and the player's own files, each a saved
    document applied by the same reader as a host's saved state. Message thread only. */
namespace Presets
{
inline constexpr const char* fileExtension = ".noteweft";

/** Quillmark/Noteweft/Presets in the user's application data folder ($XDG_CONFIG_HOME or
    ~/.config on Linux, %APPDATA% on Windows); not made until a preset is saved. */
juce::File userFolder();

/** Applies a preset's document and remembers the settings it left as the preset's.
    Returns false, changing nothing, when the document is not a current one. */
bool apply(ParameterSet& parameters, const juce::XmlElement& document);

/** Applies the factory preset with this exact name; false when there is none. */
bool loadFactory(ParameterSet& parameters, const juce::String& name);

/** Why a file could not be loaded, in the kinds a player can act on. */
enum class LoadProblem
{
    none,
    missing,
    unreadable,
    notAPreset,
    otherVersion,
    damaged
};

/** The whole file read and checked: the document, or nullptr with a one-line reason (that
    begins with the file's name) when the file cannot be read, is not well-formed XML, or
    is not a preset of the current format with readable settings; `problem`, when given,
    receives the kind of failure. */
std::unique_ptr<juce::XmlElement> readFile(const juce::File& file, juce::String& error,
                                           LoadProblem* problem = nullptr);

/** Reads and checks the file, then applies it; a file that fails the check changes nothing.
    A document without a name takes the file's. */
bool loadFile(ParameterSet& parameters, const juce::File& file, juce::String& error,
              LoadProblem* problem = nullptr);

/** The failure in plain words, naming the file: "Mine.noteweft could not be loaded: it is
    not a Noteweft preset." */
juce::String plainLoadError(const juce::File& file, LoadProblem problem);

/** Names the settings after the file and writes them to it (and its folder), replacing it
    only by a complete copy; on failure returns false with a one-line reason ("NAME: not
    saved, WHY"), and leaves the name and the old file as they were. */
bool saveFile(ParameterSet& parameters, const juce::File& file, juce::String& error);

/** The preset file that a name typed for saving stands for: in `folder`, with the extension
    added when it lacks it (so that an existing preset is recognised before it is replaced).
    A name that is empty, "." or "..", or holds a / or \\ (which would lead out of the
    folder) is refused with a one-line reason ("NAME: it is not a preset's name ..."). */
std::optional<juce::File> fileForName(const juce::File& folder, const juce::String& typedName,
                                      juce::String& error);

/** Every setting's value as one text (the name left out), for comparing. */
juce::String settingsText(ParameterSet& parameters);

/** True while a preset's settings have been changed since it was loaded or saved. */
bool isModified(ParameterSet& parameters);

/** The settings now are the preset's: called when a host restores a project. */
void rememberSettings(ParameterSet& parameters);
} // namespace Presets
} // namespace noteweft
