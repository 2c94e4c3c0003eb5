// The layering check must report each of the first five includes.
// clang-format off
#include "plugin/PluginProcessor.h"
#include "gui/PluginEditor.h"
#include "../HeldNoteSet.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <JuceHeader.h>

#include "algorithms/HeldNoteSet.h"
#include "random/StepDraws.h"
#include <juce_core/juce_core.h>
// clang-format on
