#pragma once

#include <juce_core/juce_core.h>

namespace noteweft
{

/** The text of the About dialog: product name, version, build id and licence notice. */
const juce::String& getAboutText();
} // namespace noteweft
