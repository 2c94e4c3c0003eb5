#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmark
{
/** A grid with the settings every panel of the editor uses: items at the start of their
    cells and centred across, content packed at the start and stretched across, filled row
    by row, no gaps. Items without a size of their own fill their cells (less margins). */
inline juce::Grid makeGrid()
{
    juce::Grid grid;
    grid.justifyItems = juce::Grid::JustifyItems::start;
    grid.alignItems = juce::Grid::AlignItems::center;
    grid.justifyContent = juce::Grid::JustifyContent::start;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::row;
    return grid;
}
} // namespace quillmark
