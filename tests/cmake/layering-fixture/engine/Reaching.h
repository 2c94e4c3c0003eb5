// The layering check must report each of these includes.
#include "../HeldNoteSet.h"
#include "gui/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include <JuceHeader.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/HeldNoteSet.h"
#include <juce_core/juce_core.h>
