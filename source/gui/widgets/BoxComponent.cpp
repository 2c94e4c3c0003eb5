/*
 * Lays its children out in one row or column with juce::Grid: resized() rebuilds the grid from the
 * owner's `tracks`, the gap and the margins recorded by add(), and fits it inside the frame's
 * content area.
 */
#include "gui/widgets/BoxComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "gui/widgets/GroupFrame.h"

namespace quillmark
{
BoxComponent::BoxComponent() = default;

BoxComponent::BoxComponent(int newOrientation) : orientation(newOrientation), framed(true) {}

BoxComponent::~BoxComponent() = default;

void BoxComponent::add(juce::Component& component, int horizontalMargin, int verticalMargin)
{
    addAndMakeVisible(component);
    childMargins.add({horizontalMargin, verticalMargin});
}

void BoxComponent::paint(juce::Graphics& g)
{
    paintGroupFrame(g, *this, framed);
}

void BoxComponent::resized()
{
    auto grid = makeGrid();
    grid.columnGap = juce::Grid::Px(gap);
    grid.rowGap = juce::Grid::Px(gap);

    if (orientation == horizontal)
    {
        grid.templateColumns = tracks;
        grid.templateRows = {juce::Grid::TrackInfo(juce::Grid::Fr(1))};
    }
    else
    {
        grid.templateRows = tracks;
        grid.templateColumns = {juce::Grid::TrackInfo(juce::Grid::Fr(1))};
    }

    // Margins are matched to children by index, so they line up only while children join through
    // add(); any later child gets none.
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        juce::GridItem item(getChildComponent(i));
        if (i < childMargins.size())
        {
            const auto [horizontalMargin, verticalMargin] = childMargins.getReference(i);
            // Margin takes top, right, bottom, left: the vertical margin goes above and below, the
            // horizontal one at the sides.
            item = item.withMargin(juce::GridItem::Margin(
                static_cast<float>(verticalMargin), static_cast<float>(horizontalMargin),
                static_cast<float>(verticalMargin), static_cast<float>(horizontalMargin)));
        }
        grid.items.add(item);
    }

    grid.performLayout(getContentArea());
}

juce::Rectangle<int> BoxComponent::getContentArea() const
{
    // Room for a title is kept only while the text is not empty.
    return groupContentArea(getLocalBounds(), framed, getText().isNotEmpty(), marginTop, marginBottom,
                            marginLeft, marginRight);
}
} // namespace quillmark
