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

/** The live strip's own colours, which the scheme has no names for. Each stands out at 3:1
    or more from what it is drawn on: the held colour (the darkened accent) from both kinds
    of key, the sounding note's mark, the lit MIDI light and the end arrows from the panel. */
namespace EditorColours
{
inline constexpr juce::uint32 whiteKey = 0xffe8e8e8;
inline constexpr juce::uint32 blackKey = 0xff101010;
inline constexpr juce::uint32 soundingNote = 0xffffb000;
inline constexpr juce::uint32 midiLight = 0xff38d878;
inline constexpr juce::uint32 midiLightOff = 0xff1b2226;
/** The keyboard's end arrows while no note lies beyond the keys. */
inline constexpr juce::uint32 idleArrow = 0xff9aa4a8;
/** The Standalone's banner when no audio device runs, under white text. */
inline constexpr juce::uint32 warningBanner = 0xff8a3200;
} // namespace EditorColours
} // namespace noteweft
