#include "gui/SpiralAlgoOptionsComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

#include <array>
#include <cstdint>

namespace noteweft
{

namespace
{
constexpr int startPositionRadioGroup = 1002;
constexpr int directionRadioGroup = 1003;
constexpr float buttonHeightRatio = 0.75f;
} // namespace

SpiralAlgoOptionsComponent::SpiralAlgoOptionsComponent(SpiralParameters& spiralParameters)
    : settings(spiralParameters)
{
    topButton.setButtonText("Top");
    topButton.setTooltip(
        "Spiral from the top: inward figures start at the highest held note, outward ones end there.");
    topButton.setClickingTogglesState(true);
    topButton.setRadioGroupId(startPositionRadioGroup);
    topButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    addAndMakeVisible(topButton);
    // "Top" alone writes the start position; turning "Bottom" on turns it off and runs this.
    topButton.onClick = [this]
    { settings.start_position.getValue() = static_cast<std::int32_t>(topButton.getToggleState() ? 1 : 0); };

    bottomButton.setButtonText("Bottom");
    bottomButton.setTooltip(
        "Spiral from the bottom: inward figures start at the lowest held note, outward ones end there.");
    bottomButton.setClickingTogglesState(true);
    bottomButton.setRadioGroupId(startPositionRadioGroup);
    bottomButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    addAndMakeVisible(bottomButton);

    directionGroup.setRadioGroupId(directionRadioGroup);
    struct Direction
    {
        juce::TextButton* button;
        const char* text;
        const char* tooltip;
    };
    const std::array<Direction, 4> directions{{
        {&inButton, "In", "Alternate between the ends of the chord, from the outside towards the middle."},
        {&outButton, "Out", "Alternate between the ends of the chord, from the middle outwards."},
        {&inOutButton, "InOut", "Spiral inwards to the middle, then back outwards."},
        {&outInButton, "OutIn", "Spiral outwards from the middle, then back inwards."},
    }};
    for (std::size_t i = 0; i < directions.size(); ++i)
    {
        const auto& [button, text, tooltip] = directions[i];
        button->setButtonText(text);
        button->setTooltip(tooltip);
        button->onClick = [this, direction = static_cast<std::int32_t>(i)]
        { settings.direction.getValue() = direction; };
        directionGroup.add(*button);
    }
    addAndMakeVisible(directionGroup);

    startPositionListener.onChange = [this](juce::Value& value)
    {
        auto& button = static_cast<int>(value.getValue()) == 1 ? topButton : bottomButton;
        button.setToggleState(true, juce::sendNotification);
    };
    directionListener.onChange = [this](juce::Value& value)
    {
        const int direction = static_cast<int>(value.getValue());
        if (juce::isPositiveAndBelow(direction, directionGroup.buttons.size()))
            directionGroup.buttons[direction]->setToggleState(true, juce::sendNotification);
    };

    startPositionListener.valueChanged(settings.start_position.getValue());
    settings.start_position.getValue().addListener(&startPositionListener);
    directionListener.valueChanged(settings.direction.getValue());
    settings.direction.getValue().addListener(&directionListener);
}

SpiralAlgoOptionsComponent::~SpiralAlgoOptionsComponent()
{
    settings.direction.getValue().removeListener(&directionListener);
    settings.start_position.getValue().removeListener(&startPositionListener);
}

void SpiralAlgoOptionsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void SpiralAlgoOptionsComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    const float buttonHeight = static_cast<float>(getHeight()) * buttonHeightRatio;
    const auto buttonWidth = static_cast<float>(
        getLookAndFeel().getTextButtonWidthToFitText(bottomButton, static_cast<int>(buttonHeight)));

    auto grid = quillmark::makeGrid();
    grid.templateColumns = {Track(Fr(1)), Track(Fr(1)), Track(Fr(3)), Track(Fr(1))};
    grid.templateRows = {Track(Fr(1))};
    quillmark::addButtonPair(grid, topButton, bottomButton, buttonWidth, buttonHeight);
    grid.items.add(juce::GridItem(directionGroup).withHeight(buttonHeight));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
