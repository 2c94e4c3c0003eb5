#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** Recolours the few parts of the default dark scheme that are hard to see: a selected
    segment button and the slider tracks are drawn in dark shades that differ from their
    surroundings by less than 1.3:1. They take the scheme's own accent and outline colours
    instead, which stand out at 3:1 or more. Text on a selected segment takes the scheme's
    darkest shade, so it stays readable on the accent. */
void raiseControlContrast(juce::LookAndFeel& lookAndFeel);
} // namespace noteweft
