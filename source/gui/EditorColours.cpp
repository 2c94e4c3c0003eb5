#include "gui/EditorColours.h"

namespace noteweft
{

void raiseControlContrast(juce::LookAndFeel& lookAndFeel)
{
    // Read before anything is changed: all three come from the scheme itself.
    const auto accent = lookAndFeel.findColour(juce::Slider::thumbColourId);
    const auto outline = lookAndFeel.findColour(juce::Slider::textBoxOutlineColourId);
    const auto darkest = lookAndFeel.findColour(juce::TextButton::buttonOnColourId);

    lookAndFeel.setColour(juce::TextButton::buttonOnColourId, accent);
    lookAndFeel.setColour(juce::TextButton::textColourOnId, darkest);

    // The unfilled part of a track in the outline colour, the part up to the value in the
    // accent, as the thumb.
    lookAndFeel.setColour(juce::Slider::backgroundColourId, outline);
    lookAndFeel.setColour(juce::Slider::trackColourId, accent);
}
} // namespace noteweft
