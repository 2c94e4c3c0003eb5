/*
 * Builds the options panel of the Linear note order: Up and Down radio buttons inside a button
 * group, plus three toggles. Each control is tied to a setting in LinearParameters through a
 * quillmark::SettingAttachment created in the constructor's initializer list. The direction
 * attachment maps upButton to 0 and downButton to 1, and the order attachment pairs the As Played
 * toggle with LinearOptions::playedOrder. resized() then places the group and the toggles side by
 * side in one row of four equal columns.
 */
#include "gui/LinearAlgoOptionsComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

namespace
{
// Radio group id given to the direction group, so that choosing Up or Down releases the other.
constexpr int directionRadioGroup = 1001;
// The direction buttons' height as a share of the panel's height: a panel 40 px tall gets buttons
// 30 px tall.
constexpr float buttonHeightRatio = 0.75f;
} // namespace

// The buttons are declared before the attachments in the class, so they are already constructed
// when the attachments receive them; changing that declaration order would hand the attachments
// unbuilt buttons.
LinearAlgoOptionsComponent::LinearAlgoOptionsComponent(LinearParameters& settings)
    : direction(settings.direction.getValue(), {{upButton, 0}, {downButton, 1}}),
      zigzag(settings.zigzag.getValue(), zigzagToggle), restart(settings.restart.getValue(), restartToggle),
      order(settings.order.getValue(), playedOrderToggle, LinearOptions::playedOrder)
{
    upButton.setButtonText("Up");
    upButton.setTooltip("Play the held notes from the lowest to the highest.");
    downButton.setButtonText("Down");
    downButton.setTooltip("Play the held notes from the highest to the lowest.");
    directionGroup.setRadioGroupId(directionRadioGroup);
    directionGroup.add(upButton);
    directionGroup.add(downButton);
    directionGroup.setTitle("Direction");

    zigzagToggle.setButtonText("Zigzag");
    zigzagToggle.setTooltip("Turn back at the ends of the chord instead of starting again: up then down "
                            "(or down then up).");
    restartToggle.setButtonText("Restart");
    restartToggle.setTooltip("Restart the sequence whenever the midi notes change");
    playedOrderToggle.setButtonText("As Played");
    playedOrderToggle.setTooltip("Plays the held notes in the order their keys went down instead of from "
                                 "the lowest to the highest");

    for (auto* control : std::initializer_list<juce::Component*>{&directionGroup, &zigzagToggle,
                                                                 &restartToggle, &playedOrderToggle})
        addAndMakeVisible(control);
}

LinearAlgoOptionsComponent::~LinearAlgoOptionsComponent() = default;

void LinearAlgoOptionsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void LinearAlgoOptionsComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // The width is measured on "Down", the longer of the two labels, and the group gets twice
    // that, so both buttons share one width that fits either text.
    const float buttonHeight = static_cast<float>(getHeight()) * buttonHeightRatio;
    const auto buttonWidth = static_cast<float>(
        getLookAndFeel().getTextButtonWidthToFitText(downButton, static_cast<int>(buttonHeight)));

    auto grid = quillmark::makeGrid();
    // The two direction buttons meet in the middle of the first column.
    grid.templateColumns = {Track(Fr(2)), Track(Fr(2)), Track(Fr(2)), Track(Fr(2))};
    grid.templateRows = {Track(Fr(1))};
    // The group keeps its computed size and is centred in its column, rather than being stretched
    // to fill the cell.
    grid.items.add(juce::GridItem(directionGroup)
                       .withWidth(2.0f * buttonWidth)
                       .withHeight(buttonHeight)
                       .withJustifySelf(juce::GridItem::JustifySelf::center));
    grid.items.add(juce::GridItem(zigzagToggle));
    grid.items.add(juce::GridItem(restartToggle));
    grid.items.add(juce::GridItem(playedOrderToggle));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
