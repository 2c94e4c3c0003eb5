#pragma once

#include "gui/widgets/Orientation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace quillmark
{
/** Places its children in one row or one column with track sizes set by the owner,
    optionally inside a titled group frame.

    The box does not own its children: the owner keeps them as members and hands them over
    with add(). Drawing is left to the current look-and-feel. */
class BoxComponent : public juce::GroupComponent
{
public:
    /** Horizontal and unframed. */
    BoxComponent();
    /** The given orientation, framed. */
    explicit BoxComponent(int orientation);
    ~BoxComponent() override;

    /** Makes the component a visible child and gives it these margins (left and right, top
        and bottom) inside its track. */
    void add(juce::Component& component, int horizontalMargin, int verticalMargin);

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Where the children are laid out: inside the frame and the margins. */
    juce::Rectangle<int> getContentArea() const;

    /** Sizes of the tracks along the main axis, one per child, in child order. */
    juce::Array<juce::Grid::TrackInfo> tracks;
    int orientation = horizontal;
    bool framed = false;
    int gap = 0;
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;
    /** (horizontal, vertical) margin of each child added through add(), in add order. */
    juce::Array<std::pair<int, int>> childMargins;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxComponent)
};
} // namespace quillmark
