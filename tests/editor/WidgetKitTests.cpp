/*
 * Tests for three quillmark widgets, each built with plain JUCE children and laid out by setting
 * its size. BoxComponent places children in grid tracks inside an optional titled frame.
 * ButtonGroupComponent puts toggle buttons into one radio group, splits its area between them
 * equally and connects their edges. OverlayComponent shows one of its components at a time over
 * its whole area. The checks read child bounds, edge flags, radio ids and snapshot pixels.
 */
#include "EditorTestSupport.h"
#include "gui/widgets/BoxComponent.h"
#include "gui/widgets/ButtonGroupComponent.h"
#include "gui/widgets/OverlayComponent.h"

#include <vector>

namespace noteweft
{

namespace
{
using Track = juce::Grid::TrackInfo;
using Fr = juce::Grid::Fr;

// Renders the component and its children offscreen at scale 1 and reads the middle pixel; for a 60
// x 60 component that is pixel (30, 30).
juce::Colour centrePixel(juce::Component& component)
{
    const auto image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
}
} // namespace

// Worked for 100 x 100: x is 5 and the width is 100 - 10 = 90. Without a title the top is 10 and
// the height is 100 - 10 - 5 = 85; with a title the top is 15 and the height is 80.
TEST(BoxComponent, FrameInsetsDependOnTitle)
{
    struct Case
    {
        int orientation;
        const char* title;
        juce::Rectangle<int> expectedChildBounds;
    };
    // 5 pixels on every side; the top keeps 5 more without a title, 10 more with one.
    const Case cases[] = {
        {quillmark::vertical, "", {5, 10, 90, 85}},
        {quillmark::vertical, "Gate", {5, 15, 90, 80}},
        {quillmark::horizontal, "", {5, 10, 90, 85}},
        {quillmark::horizontal, "Speed", {5, 15, 90, 80}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.orientation) + " '" + c.title + "'");
        // A box built with an orientation is framed; the expected bounds show the insets even when
        // the title is empty.
        quillmark::BoxComponent box(c.orientation);
        juce::Component child;
        box.add(child, 0, 0);
        box.setText(c.title);
        // A single one-fraction track, so the one child takes the whole inner area.
        box.tracks = {Track(Fr(1))};
        box.setSize(100, 100);
        EXPECT_EQ(child.getBounds(), c.expectedChildBounds);
    }
}

TEST(BoxComponent, TinyFramedBoxGetsAnEmptyAreaNotNegativeSizes)
{
    quillmark::BoxComponent box(quillmark::vertical);
    juce::Component first, second;
    box.add(first, 0, 0);
    box.add(second, 0, 0);
    box.setText("Gate");
    box.tracks = {Track(Fr(1)), Track(Fr(1))};
    // A titled frame needs 15 pixels at the top and 5 at the bottom, more than the 8 available;
    // each child must get height 0 rather than a negative one.
    box.setSize(100, 8);

    for (auto* child : {&first, &second})
    {
        EXPECT_GE(child->getWidth(), 0);
        EXPECT_EQ(child->getHeight(), 0);
    }
}

TEST(BoxComponent, TracksAndChildMarginsShareTheRow)
{
    quillmark::BoxComponent box; // horizontal, unframed
    juce::Component chooser, slider;
    // The second argument of add shows up as a vertical margin: 8 at the top and bottom turns the
    // row's 60 into a height of 44 at y 8, while the width stays the track's.
    box.add(chooser, 0, 8);
    box.add(slider, 0, 0);
    // Tracks of 10 and 50 fractions split the 600 pixels into 100 and 500.
    box.tracks = {Track(Fr(10)), Track(Fr(50))};
    box.setSize(600, 60);

    EXPECT_EQ(chooser.getBounds(), juce::Rectangle<int>(0, 8, 100, 44));
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(100, 0, 500, 60));
}

TEST(BoxComponent, UnframedFillsWithBackgroundFramedDrawsOnlyTheOutline)
{
    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);

    quillmark::BoxComponent unframed;
    unframed.setSize(60, 60);
    EXPECT_EQ(centrePixel(unframed), background);

    quillmark::BoxComponent framed(quillmark::horizontal);
    framed.setText("Speed");
    framed.setSize(60, 60);
    // Alpha 0 means the framed box paints nothing inside its outline.
    EXPECT_EQ(centrePixel(framed).getAlpha(), 0);

    quillmark::ButtonGroupComponent group;
    group.setSize(60, 60);
    EXPECT_EQ(centrePixel(group), background);
}

TEST(ButtonGroupComponent, ConnectsEdgesAlongTheStrip)
{
    constexpr int left = juce::Button::ConnectedOnLeft, right = juce::Button::ConnectedOnRight,
                  top = juce::Button::ConnectedOnTop, bottom = juce::Button::ConnectedOnBottom;
    struct Case
    {
        int orientation;
        std::vector<int> expectedEdges;
    };
    // The first button connects only towards the next, middle buttons towards both sides, and the
    // last towards the previous. A lone button still gets the right or bottom flag.
    const Case cases[] = {
        {quillmark::horizontal, {right, left | right, left}},
        {quillmark::vertical, {bottom, top | bottom, top}},
        {quillmark::horizontal, {right}},
        {quillmark::vertical, {bottom}},
        {quillmark::horizontal, {right, left}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.orientation) + " x" + juce::String((int)c.expectedEdges.size()));
        quillmark::ButtonGroupComponent group;
        group.orientation = c.orientation;
        juce::OwnedArray<juce::TextButton> buttons;
        for (std::size_t i = 0; i < c.expectedEdges.size(); ++i)
            group.add(*buttons.add(new juce::TextButton()));
        // The flags are expected only after this size change, which lays the group out.
        group.setSize(300, 300);

        for (std::size_t i = 0; i < c.expectedEdges.size(); ++i)
            EXPECT_EQ(buttons[(int)i]->getConnectedEdgeFlags(), c.expectedEdges[i]) << "button " << i;
    }
}

TEST(ButtonGroupComponent, SplitsItsAreaEquallyAndKeepsRoomForATitleWhenFramed)
{
    quillmark::ButtonGroupComponent group;
    juce::TextButton a, b, c;
    for (auto* button : {&a, &b, &c})
        group.add(*button);
    group.setSize(300, 40);
    // Three buttons share 300 pixels, 100 each, in the order they were added.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 100, 40));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(200, 0, 100, 40));

    group.framed = true;
    // Insets of 5 leave 300 pixels, still 100 per button; the height is 50 - 15 - 5 = 30.
    group.setSize(310, 50); // no title, still 15 pixels at the top
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(5, 15, 100, 30));
}

TEST(ButtonGroupComponent, MembersFollowTheGroupsRadioGroup)
{
    quillmark::ButtonGroupComponent group;
    juce::TextButton first, second;
    group.add(first);
    // add gives each member the group's id, 1001 until one is set, and makes clicking toggle it.
    EXPECT_EQ(first.getRadioGroupId(), 1001);
    EXPECT_TRUE(first.getClickingTogglesState());

    // Changing the group's id also moves the members added before.
    group.setRadioGroupId(1003);
    group.add(second);
    EXPECT_EQ(first.getRadioGroupId(), 1003);
    EXPECT_EQ(second.getRadioGroupId(), 1003);

    // Members now behave as one radio group.
    first.setToggleState(true, juce::dontSendNotification);
    second.setToggleState(true, juce::dontSendNotification);
    // JUCE radio groups clear the other buttons with the same id in the same parent, so turning
    // the second on turns the first off.
    EXPECT_FALSE(first.getToggleState());
}

TEST(OverlayComponent, ShowsExactlyOneComponentAndIgnoresBadSelections)
{
    OverlayComponent<juce::Slider> overlay;
    // -1 marks an empty overlay; the layout just below must not pick a component.
    EXPECT_EQ(overlay.current, -1);
    overlay.setSize(300, 40); // laid out while empty: nothing happens

    juce::Slider first, second, third;
    overlay.add(first);
    overlay.add(second);
    overlay.add(third);
    // Called directly because the size is unchanged since the empty layout, and JUCE only calls
    // resized when a size changes.
    overlay.resized();

    EXPECT_EQ(overlay.current, 0);
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(third.isVisible());
    EXPECT_EQ(first.getBounds(), overlay.getLocalBounds());

    overlay.select(2);
    EXPECT_EQ(overlay.current, 2);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(third.isVisible());
    EXPECT_EQ(third.getBounds(), overlay.getLocalBounds());

    // A selection that changes nothing does not lay the overlay out again either.
    const juce::Rectangle<int> moved(1, 2, 3, 4);
    third.setBounds(moved);
    // 3 is past the end, -1 is below the start and 2 is already shown; none of them changes the
    // selection or lays out again. The moved bounds surviving prove it.
    for (int index : {3, -1, 2})
    {
        overlay.select(index);
        EXPECT_EQ(overlay.current, 2) << index;
        EXPECT_TRUE(third.isVisible()) << index;
        EXPECT_EQ(third.getBounds(), moved) << index;
    }
}
} // namespace noteweft
