#pragma once

#include "MidiRender.h"

#include <juce_graphics/juce_graphics.h>

namespace noteweft
{

/** A piano-roll picture of a render: the input's chords as pale blocks behind, the notes the
    plug-in played on top, shaded by velocity, with bar and beat lines. Drawn in software,
    so it needs no display. */
namespace PianoRoll
{
juce::Image draw(const RenderResult& result, const TempoMap& tempoMap, const juce::String& caption);

/** The image as PNG file bytes. */
juce::MemoryBlock toPng(const juce::Image& image);
} // namespace PianoRoll
} // namespace noteweft
