#pragma once

#include <juce_core/juce_core.h>

/** The text of the About dialog: product name, version, build id and licence notice. */
const juce::String& getAboutText();
