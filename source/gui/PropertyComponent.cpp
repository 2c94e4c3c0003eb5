/*
 * Lays out the main parameter panel in one column. From top to bottom: the probability row; a
 * "Speed" box with the speed-type choice above the speed sliders, one shown at a time; and framed
 * Gate, Velocity and Timing groups of two rows each. Every control is built from its host
 * parameter. Two watchers follow parameter values: one switches the shown speed slider, and the
 * other enables the velocity slider. resized places the five parts in fixed shares.
 */
#include "gui/PropertyComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

namespace
{
constexpr int speedChoiceVerticalMargin = 8;
} // namespace

// The speed-type value arrives as a juce::var and is cast to the index that speedTypeChanged
// selects. A velocity source of 0 enables the velocity slider; any other value disables it.
PropertyComponent::PropertyComponent(ParameterSet& parameterSet)
    : parameters(parameterSet), noteSpeedSlider(*parameters.speed), barSpeedSlider(*parameters.speedBar),
      msecSpeedSlider(*parameters.speedMsec), speedTypeChoice(*parameters.speedType),
      probabilityRow(*parameters.probability, "Probability", "Chance of a note being generated"),
      gateRow(*parameters.gate, "Gate %", "How long the note will be on as a proportion of the speed.",
              "Gate"),
      gateRangeRow(*parameters.gateRange, "Range", "Range in variance (+/-) for the gate", "Gate range"),
      velocityRow(*parameters.velocity, "Velocity", "MIDI velocity of the generated note"),
      velocityRangeRow(*parameters.velocityRange, "Range", "Range of variance (+/-) of the velocity",
                       "Velocity range"),
      advanceRow(*parameters.timingAdvance, "Advance",
                 "Variance in the timing - this sets the how much it might be early", "Timing advance"),
      delayRow(*parameters.timingDelay, "Delay",
               "Variance in the timing - this sets the how much it might be late", "Timing delay"),
      speedTypeShown(*parameters.speedType,
                     [this](const juce::var& speedType) { speedTypeChanged(static_cast<int>(speedType)); }),
      velocitySourceAttachment(*parameters.velocitySource, velocityFromKeysToggle),
      velocitySourceShown(*parameters.velocitySource, [this](const juce::var& source)
                          { velocityRow.slider.setEnabled(static_cast<int>(source) == 0); })
{
    noteSpeedSlider.setTooltip("How often a note will (possibly) be generated as a note value.");
    noteSpeedSlider.setTypingHint(
        "Type a note value such as 1/16; t is a triplet (1/8t: three in the time of "
        "two), d dotted (1/8d: one and a half 1/8), q a quintuplet (five in the time "
        "of four).");
    noteSpeedSlider.setTitle("Speed (note value)");
    barSpeedSlider.setTooltip("How often a note will (possibly) be generated (in notes per bar).");
    barSpeedSlider.setTitle("Speed (notes per bar)");
    msecSpeedSlider.setTooltip("How often a note will (possibly) be generated in milliseconds");
    msecSpeedSlider.setTitle("Speed (milliseconds)");

    speedBox.add(speedTypeChoice, 0, speedChoiceVerticalMargin);
    speedBox.add(speedSliders, 0, 0);
    speedBox.setText("Speed");

    velocityFromKeysToggle.setButtonText("From Keys");
    velocityFromKeysToggle.setTooltip("Takes each note's velocity from the key that holds it instead of the "
                                      "slider; the range spreads around it");
    velocityRow.add(velocityFromKeysToggle, 0, 0);
    // Of 60 parts, the label takes 10, the slider 36 and the From Keys toggle 14, so the slider
    // keeps 60% of the row.
    velocityRow.tracks = {juce::Grid::TrackInfo(juce::Grid::Fr(10)),
                          juce::Grid::TrackInfo(juce::Grid::Fr(36)),
                          juce::Grid::TrackInfo(juce::Grid::Fr(14))}; // label, slider, source

    // The group boxes take their rows as plain children: rows carry no margins.
    const auto group =
        [](quillmark::BoxComponent& box, const char* title, juce::Component& first, juce::Component& second)
    {
        box.addAndMakeVisible(first);
        box.addAndMakeVisible(second);
        box.setText(title);
        // The two rows of a group share its height equally.
        box.tracks = {juce::Grid::TrackInfo(juce::Grid::Fr(1)), juce::Grid::TrackInfo(juce::Grid::Fr(1))};
    };
    group(gateBox, "Gate", gateRow, gateRangeRow);
    group(velocityBox, "Velocity", velocityRow, velocityRangeRow);
    group(timingBox, "Timing", advanceRow, delayRow);

    for (auto* child : std::initializer_list<juce::Component*>{&speedBox, &probabilityRow, &gateBox,
                                                               &velocityBox, &timingBox})
        addAndMakeVisible(child);
}

PropertyComponent::~PropertyComponent() = default;

void PropertyComponent::speedTypeChanged(int index)
{
    // Also refreshes the choice, because the parameter may have been changed from elsewhere than
    // the choice itself.
    speedSliders.select(index);
    speedTypeChoice.refresh();
}

void PropertyComponent::paint(juce::Graphics& g)
{
    // Fills with the window background, so the space between the boxes matches the editor behind
    // it.
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PropertyComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // The speed box shares the rows' label and slider columns.
    speedBox.tracks = probabilityRow.tracks;

    // Probability, speed, then the three groups of two rows.
    auto grid = quillmark::makeGrid();
    grid.templateColumns = {Track(Fr(1))};
    // The rows split 92 parts: probability 10, speed 13 and each group 23. In the editor's
    // 420-pixel panel, before any gaps that makeGrid sets, that is about 46, 59 and 105 pixels.
    grid.templateRows = {Track(Fr(10)), Track(Fr(13)), Track(Fr(23)), Track(Fr(23)), Track(Fr(23))};
    for (auto* child :
         {static_cast<juce::Component*>(&probabilityRow), static_cast<juce::Component*>(&speedBox),
          static_cast<juce::Component*>(&gateBox), static_cast<juce::Component*>(&velocityBox),
          static_cast<juce::Component*>(&timingBox)})
        grid.items.add(juce::GridItem(*child));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
