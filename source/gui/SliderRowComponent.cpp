/*
 * Fills a box row with a label and a parameter slider that share one tooltip.
 */
#include "gui/SliderRowComponent.h"

namespace noteweft
{

SliderRowComponent::SliderRowComponent(juce::RangedAudioParameter& parameter, const juce::String& labelText,
                                       const juce::String& tooltip, const juce::String& accessibleTitle)
    : slider(parameter)
{
    label.setText(labelText, juce::dontSendNotification);
    label.setTooltip(tooltip);
    slider.setTooltip(tooltip);
    slider.setTitle(accessibleTitle.isNotEmpty() ? accessibleTitle : labelText);
    add(label, 0, 0);
    add(slider, 0, 0);
    // The 10:50 ratio gives the label one sixth of the row: a 600-pixel row gives 100 pixels to
    // the label and 500 to the slider.
    tracks = {juce::Grid::TrackInfo(juce::Grid::Fr(10)), juce::Grid::TrackInfo(juce::Grid::Fr(50))};
}

SliderRowComponent::~SliderRowComponent() = default;
} // namespace noteweft
