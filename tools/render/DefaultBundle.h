#pragma once

#include <juce_core/juce_core.h>

/** The plug-in bundle noteweft-render loads when no --plugin is given: $NOTEWEFT_VST3 when set;
    else the Noteweft VST3 installed beside the program (PREFIX/bin/noteweft-render loads
    PREFIX/lib/vst3/Noteweft.vst3, as a package installs them); else the one of this build. */
juce::File defaultRenderBundle();
