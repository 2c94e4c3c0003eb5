#include "gui/LinearAlgoOptionsComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

#include <cstdint>

namespace noteweft
{

namespace
{
constexpr int directionRadioGroup = 1001;
constexpr float buttonHeightRatio = 0.75f;
} // namespace

LinearAlgoOptionsComponent::LinearAlgoOptionsComponent(LinearParameters& linearParameters)
    : settings(linearParameters)
{
    upButton.setButtonText("Up");
    upButton.setTooltip("Play the held notes from the lowest to the highest.");
    upButton.setClickingTogglesState(true);
    upButton.setRadioGroupId(directionRadioGroup);
    upButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    addAndMakeVisible(upButton);
    // "Up" alone writes the direction: turning "Down" on turns "Up" off through the radio
    // group, which runs this too.
    upButton.onClick = [this]
    { settings.direction.getValue() = static_cast<std::int32_t>(upButton.getToggleState() ? 0 : 1); };

    downButton.setButtonText("Down");
    downButton.setTooltip("Play the held notes from the highest to the lowest.");
    downButton.setClickingTogglesState(true);
    downButton.setRadioGroupId(directionRadioGroup);
    downButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    addAndMakeVisible(downButton);

    zigzagToggle.setButtonText("Zigzag");
    zigzagToggle.setTooltip("Turn back at the ends of the chord instead of starting again: up then down "
                            "(or down then up).");
    addAndMakeVisible(zigzagToggle);
    zigzagToggle.onClick = [this] { settings.zigzag.getValue() = zigzagToggle.getToggleState(); };

    restartToggle.setButtonText("Restart");
    restartToggle.setTooltip("Restart the sequence whenever the midi notes change");
    addAndMakeVisible(restartToggle);
    restartToggle.onClick = [this] { settings.restart.getValue() = restartToggle.getToggleState(); };

    playedOrderToggle.setButtonText("As Played");
    playedOrderToggle.setTooltip("Plays the held notes in the order their keys went down instead of from "
                                 "the lowest to the highest");
    addAndMakeVisible(playedOrderToggle);
    playedOrderToggle.onClick = [this]
    {
        settings.order.getValue() =
            static_cast<std::int32_t>(playedOrderToggle.getToggleState() ? LinearOptions::playedOrder : 0);
    };

    directionListener.onChange = [this](juce::Value& value)
    {
        auto& button = static_cast<int>(value.getValue()) != 0 ? downButton : upButton;
        button.setToggleState(true, juce::sendNotification);
    };
    zigzagListener.onChange = [this](juce::Value& value)
    { zigzagToggle.setToggleState(static_cast<bool>(value.getValue()), juce::sendNotification); };
    restartListener.onChange = [this](juce::Value& value)
    { restartToggle.setToggleState(static_cast<bool>(value.getValue()), juce::sendNotification); };

    orderListener.onChange = [this](juce::Value& value)
    {
        playedOrderToggle.setToggleState(static_cast<int>(value.getValue()) == LinearOptions::playedOrder,
                                         juce::sendNotification);
    };

    directionListener.valueChanged(settings.direction.getValue());
    settings.direction.getValue().addListener(&directionListener);
    zigzagListener.valueChanged(settings.zigzag.getValue());
    settings.zigzag.getValue().addListener(&zigzagListener);
    restartListener.valueChanged(settings.restart.getValue());
    settings.restart.getValue().addListener(&restartListener);
    orderListener.valueChanged(settings.order.getValue());
    settings.order.getValue().addListener(&orderListener);
}

LinearAlgoOptionsComponent::~LinearAlgoOptionsComponent()
{
    settings.direction.getValue().removeListener(&directionListener);
    settings.zigzag.getValue().removeListener(&zigzagListener);
    settings.restart.getValue().removeListener(&restartListener);
    settings.order.getValue().removeListener(&orderListener);
}

void LinearAlgoOptionsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void LinearAlgoOptionsComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    const float buttonHeight = static_cast<float>(getHeight()) * buttonHeightRatio;
    const auto buttonWidth = static_cast<float>(
        getLookAndFeel().getTextButtonWidthToFitText(downButton, static_cast<int>(buttonHeight)));

    auto grid = quillmark::makeGrid();
    grid.templateColumns = {Track(Fr(1)), Track(Fr(1)), Track(Fr(2)), Track(Fr(2)), Track(Fr(2))};
    grid.templateRows = {Track(Fr(1))};
    quillmark::addButtonPair(grid, upButton, downButton, buttonWidth, buttonHeight);
    grid.items.add(juce::GridItem(zigzagToggle));
    grid.items.add(juce::GridItem(restartToggle));
    grid.items.add(juce::GridItem(playedOrderToggle));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
