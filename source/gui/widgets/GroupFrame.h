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
} // namespace quillmark
