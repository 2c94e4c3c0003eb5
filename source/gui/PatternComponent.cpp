/*
 * Builds the framed "Pattern" box as three rows in equal shares: octaves, swing, and a last row
 * with the latch toggle beside the channel row. Each slider row is given its parameter, label and
 * tooltip. The toggle is bound to the latch parameter by the attachment declared last among the
 * members, so the toggle already exists when the attachment is built.
 */
#include "gui/PatternComponent.h"

#include "plugin/ParameterSet.h"

namespace noteweft
{

PatternComponent::PatternComponent(ParameterSet& parameterSet)
    : quillmark::BoxComponent(quillmark::vertical),
      octavesRow(*parameterSet.octaves, "Octaves",
                 "How many octaves the chord is played over: the held notes and their copies 1, 2 or 3 "
                 "octaves up."),
      swingRow(*parameterSet.swing, "Swing",
               "How late every second step comes: 50% is straight, 66.7% a triplet feel, 75% a dotted one."),
      channelRow(
          *parameterSet.channel, "MIDI Channel",
          "The MIDI channel the arpeggio's notes go out on; what passes through keeps its own channel.",
          "MIDI channel"),
      latch(*parameterSet.latch, latchToggle)
{
    setText("Pattern");

    latchToggle.setButtonText("Latch");
    latchToggle.setTooltip(
        "Keeps the chord playing after the keys are let go; the next chord played replaces it.");
    channelRow.label.setJustificationType(juce::Justification::centredRight);
    // The channel row splits 50 parts: 30 for the label and 20 for its slider. The label is
    // right-justified so it sits against the slider.
    channelRow.tracks = {juce::Grid::TrackInfo(juce::Grid::Fr(30)),
                         juce::Grid::TrackInfo(juce::Grid::Fr(20))};
    latchRow.add(latchToggle, 0, 0);
    latchRow.add(channelRow, 0, 0);
    // Of the 60 parts, the toggle takes 10 (a sixth of the row) and the channel row takes the
    // rest.
    latchRow.tracks = {juce::Grid::TrackInfo(juce::Grid::Fr(10)), juce::Grid::TrackInfo(juce::Grid::Fr(50))};

    // The rows are plain children of the framed box and carry no margins.
    for (auto* row : std::initializer_list<juce::Component*>{&octavesRow, &swingRow, &latchRow})
        addAndMakeVisible(row);
    tracks = {juce::Grid::TrackInfo(juce::Grid::Fr(1)), juce::Grid::TrackInfo(juce::Grid::Fr(1)),
              juce::Grid::TrackInfo(juce::Grid::Fr(1))};
}

PatternComponent::~PatternComponent() = default;
} // namespace noteweft
