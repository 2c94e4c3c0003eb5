#pragma once

#include <optional>

#include "HostedPlugin.h"
#include "RenderOptions.h"
#include "RenderPlugin.h"

namespace noteweft
{

/** The settings side of a render: note-order settings go into the plug-in's saved state,
    parameters through the parameter interface, as a DAW does. Each operation returns
    false and sets `error` to a one-line reason when it cannot do what was asked. */
namespace PluginSettings
{
/** The IDs of the plug-in's host parameters, in the order the host lists them. */
const juce::StringArray& parameterIds();

/** A plain decimal number (sign, digits, point, exponent) and nothing else, or nothing. */
std::optional<double> parseNumber(const juce::String& text);

/** True when the block is a Noteweft state (the current or the older document format). */
bool isNoteweftState(const juce::MemoryBlock& block);

/** Puts the plug-in into the state of a fresh instance with the key 0, so that a render
    depends only on what it is given. Does nothing to a plug-in without a Noteweft state. */
void startFromDefaults(RenderPlugin& plugin);

/** Loads a saved state block from a file (a regular file, of at most 1 MB) into the plug-in,
    on top of the defaults. Fails when the plug-in does not take the state (it left its
    settings as they were). A note order number that names no order is taken, as the plug-in
    takes it: it plays the default order and is saved back unchanged. */
bool loadState(RenderPlugin& plugin, const juce::File& file, juce::String& error);

/** Applies a factory preset named exactly `nameOrFile`, else the preset file of that path.
    Fails, changing nothing, on an unknown name or a file that is not a readable preset. */
bool applyPreset(RenderPlugin& plugin, const juce::String& nameOrFile, juce::String& error);

/** Writes the note-order options that were given (and the key: the given one, else the
    loaded state's, else 0) into the plug-in's state. */
bool applyNoteOrder(RenderPlugin& plugin, const RenderOptions& options, bool keepStateKey,
                    juce::String& error);
bool applyNoteOrder(testhost::HostedPlugin& host, const RenderOptions& options, bool keepStateKey,
                    juce::String& error);

/** Sets each ID=VALUE through the host parameter interface; VALUE is in the parameter's own
    units or one of its display texts. Nothing is set unless every pair is valid. */
bool applyParameters(RenderPlugin& plugin,
                     const std::vector<std::pair<juce::String, juce::String>>& parameters,
                     juce::String& error);
bool applyParameters(testhost::HostedPlugin& host,
                     const std::vector<std::pair<juce::String, juce::String>>& parameters,
                     juce::String& error);

/** The note order, its options and the key, as the plug-in's state holds them now. */
juce::String describeNoteOrder(RenderPlugin& plugin);

/** The parameters as ID=VALUE texts, as the host shows them now. */
juce::String describeParameters(RenderPlugin& plugin);

/** What makes this render differ from one at the defaults: the parameters away from their
    defaults (ID=VALUE) and the step pattern's steps in use, when they are not all "play". */
juce::String describeChangedSettings(RenderPlugin& plugin);

/** A table of the parameters: ID, name, default and the values they take. */
juce::String listParameters(RenderPlugin& plugin);
} // namespace PluginSettings
} // namespace noteweft
