#pragma once

#include "MidiRender.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace noteweft
{

/** A piano-roll picture of a render: the input's chords as pale blocks behind, the notes the
    plug-in played on top, shaded by velocity, with bar and beat lines, bar numbers above, a
    name at every C and a legend of the velocity shades. Drawn in software, so it needs no
    display. */
namespace PianoRoll
{
/** A text the roll draws and the box it is drawn in. */
struct Label
{
    juce::String text;
    juce::Rectangle<int> area;
};

/** Where everything goes, in image pixels. */
struct Layout
{
    int width = 0;
    int height = 0;
    juce::Rectangle<int> roll; // the notes' area, below the bar numbers
    int lowestNote = 0;        // the bottom row
    int highestNote = 0;       // the top row
    int rowHeight = 0;
    std::vector<float> barLines;        // the x of every bar's start, in order
    std::vector<Label> barNumbers;      // numbered from 1, thinned out where bars are narrow
    std::vector<Label> noteLabels;      // one at every C of the rows, lowest first
    juce::Rectangle<int> velocityScale; // the shades from velocity 1 (left) to 127 (right)
    std::vector<Label> legendLabels;    // the legend's texts

    float xAtTick(double tick) const { return static_cast<float>(roll.getX() + tick * pixelsPerTick); }
    int yAtNote(int note) const { return roll.getY() + (highestNote - note) * rowHeight; }

    double pixelsPerTick = 0.0;
    bool squeezed = false; // the render is too long for the usual scale: the picture is as wide as it may be
};

Layout layOut(const RenderResult& result, const TempoMap& tempoMap);

juce::Image draw(const RenderResult& result, const TempoMap& tempoMap, const juce::String& caption);

/** The image as PNG file bytes. */
juce::MemoryBlock toPng(const juce::Image& image);
} // namespace PianoRoll
} // namespace noteweft
