#include "gui/PatternComponent.h"

#include "plugin/ParameterIds.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

namespace
{
constexpr const char* octavesTooltip = "How many octaves the chord is played over: the held notes and "
                                       "their copies 1, 2 or 3 octaves up.";
constexpr const char* swingTooltip = "How late every second step comes: 50% is straight, 66.7% a "
                                     "triplet feel, 75% a dotted one.";
constexpr const char* latchTooltip = "Keeps the chord playing after the keys are let go; the next chord "
                                     "played replaces it.";
constexpr const char* channelTooltip = "The MIDI channel the arpeggio's notes go out on; what passes "
                                       "through keeps its own channel.";
} // namespace

PatternComponent::PatternComponent(ParameterSet& parameterSet) : quillmark::BoxComponent(quillmark::vertical)
{
    auto& tree = parameterSet.getTree();
    setText("Pattern");

    octavesLabel.setText("Octaves", juce::dontSendNotification);
    octavesLabel.setTooltip(octavesTooltip);
    octavesSlider.setTooltip(octavesTooltip);
    octavesSlider.setTitle("Octaves");
    octavesAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::octaves, octavesSlider);
    octavesRow.add(octavesLabel, 0, 0);
    octavesRow.add(octavesSlider, 0, 0);

    swingLabel.setText("Swing", juce::dontSendNotification);
    swingLabel.setTooltip(swingTooltip);
    swingSlider.setTooltip(swingTooltip);
    swingSlider.setTitle("Swing");
    swingAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::swing, swingSlider);
    swingRow.add(swingLabel, 0, 0);
    swingRow.add(swingSlider, 0, 0);

    latchToggle.setButtonText("Latch");
    latchToggle.setTooltip(latchTooltip);
    latchAttachment = std::make_unique<ButtonAttachment>(tree, ParameterIDs::latch, latchToggle);
    latchRow.add(latchToggle, 0, 0);

    channelLabel.setText("MIDI Channel", juce::dontSendNotification);
    channelLabel.setJustificationType(juce::Justification::centredRight);
    channelLabel.setTooltip(channelTooltip);
    channelSlider.setTooltip(channelTooltip);
    channelSlider.setTitle("MIDI channel");
    channelAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::channel, channelSlider);
    latchRow.add(channelLabel, 0, 0);
    latchRow.add(channelSlider, 0, 0);

    // The rows are plain children of the framed box and carry no margins.
    addAndMakeVisible(octavesRow);
    addAndMakeVisible(swingRow);
    addAndMakeVisible(latchRow);
}

PatternComponent::~PatternComponent() = default;

void PatternComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // The label and slider columns of the main panel's rows.
    const juce::Array<Track> labelAndSlider{Track(Fr(10)), Track(Fr(50))};
    octavesRow.tracks = labelAndSlider;
    swingRow.tracks = labelAndSlider;
    latchRow.tracks = {Track(Fr(10)), Track(Fr(30)), Track(Fr(20))}; // latch, channel label, channel
    tracks = {Track(Fr(1)), Track(Fr(1)), Track(Fr(1))};
    quillmark::BoxComponent::resized();
}
} // namespace noteweft
