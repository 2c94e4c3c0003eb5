/*
 * Arranges toggle buttons as one connected strip, side by side or stacked, under one radio group
 * id. add() records each button and gives it the current id; setRadioGroupId() moves every
 * recorded button to a new one; resized() gives each child an equal track and sets the joins
 * between neighbours.
 */
#include "gui/widgets/ButtonGroupComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "gui/widgets/GroupFrame.h"

namespace quillmark
{
namespace
{
// Each button joins the neighbours it has: with three in a row, button 0 connects on the right,
// button 1 on both sides and button 2 on the left.
int connectedEdgesFor(int index, int count, bool isVertical)
{
    if (index == 0)
        return isVertical ? juce::Button::ConnectedOnBottom : juce::Button::ConnectedOnRight;
    if (index == count - 1)
        return isVertical ? juce::Button::ConnectedOnTop : juce::Button::ConnectedOnLeft;
    return isVertical ? juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom
                      : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight;
}
} // namespace

ButtonGroupComponent::ButtonGroupComponent() = default;

ButtonGroupComponent::~ButtonGroupComponent() = default;

void ButtonGroupComponent::add(juce::Button& button)
{
    addAndMakeVisible(button);
    buttons.add(&button);
    button.setRadioGroupId(radioGroupId);
    // Clicking toggles the button, and the shared radio group id then switches the other buttons
    // of that group off.
    button.setClickingTogglesState(true);
}

void ButtonGroupComponent::setRadioGroupId(int newRadioGroupId)
{
    if (newRadioGroupId == radioGroupId)
        return;

    radioGroupId = newRadioGroupId;
    for (auto* button : buttons)
        button->setRadioGroupId(radioGroupId);
}

void ButtonGroupComponent::paint(juce::Graphics& g)
{
    paintGroupFrame(g, *this, framed);
}

void ButtonGroupComponent::resized()
{
    const bool isVertical = orientation != horizontal;
    // One equal track per child component, while the grid items are only the recorded buttons.
    const int trackCount = getNumChildComponents();

    auto grid = makeGrid();
    juce::Array<juce::Grid::TrackInfo> mainTracks;
    for (int i = 0; i < trackCount; ++i)
        mainTracks.add(juce::Grid::TrackInfo(juce::Grid::Fr(1)));
    const juce::Array<juce::Grid::TrackInfo> crossTracks{juce::Grid::TrackInfo(juce::Grid::Fr(1))};
    grid.templateColumns = isVertical ? crossTracks : mainTracks;
    grid.templateRows = isVertical ? mainTracks : crossTracks;

    const int buttonCount = buttons.size();
    for (int k = 0; k < buttonCount; ++k)
    {
        buttons[k]->setConnectedEdges(connectedEdgesFor(k, buttonCount, isVertical));
        grid.items.add(juce::GridItem(buttons[k]));
    }

    // A framed group always keeps room for a title, so its strip does not move when one is set.
    grid.performLayout(
        groupContentArea(getLocalBounds(), framed, true, marginTop, marginBottom, marginLeft, marginRight));
}
} // namespace quillmark
