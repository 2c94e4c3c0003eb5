#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmark
{
/** Paints a group's background: the look-and-feel's titled outline when it is framed, the
    window background otherwise. Shared by the widgets that can show a frame. */
inline void paintGroupFrame(juce::Graphics& g, juce::GroupComponent& group, bool framed)
{
    if (framed)
        group.getLookAndFeel().drawGroupComponentOutline(
            g, group.getWidth(), group.getHeight(), group.getText(), group.getTextLabelPosition(), group);
    else
        g.fillAll(group.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

/** Where a group lays out its children: inside the frame when it is framed (below the room
    for a title when `titleRoom` is set, a thin strip otherwise), then inside its margins. */
inline juce::Rectangle<int> groupContentArea(juce::Rectangle<int> area, bool framed, bool titleRoom,
                                             int marginTop, int marginBottom, int marginLeft, int marginRight)
{
    constexpr int frameInset = 5;
    constexpr int titleHeight = 10;
    if (framed)
    {
        area = area.reduced(frameInset);
        area.removeFromTop(titleRoom ? titleHeight : frameInset);
    }
    area.removeFromTop(marginTop);
    area.removeFromLeft(marginLeft);
    area.removeFromRight(marginRight);
    area.removeFromBottom(marginBottom);
    return area;
}
} // namespace quillmark
