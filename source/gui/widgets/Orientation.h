#pragma once

namespace quillmark
{
/** How a box or a button group arranges its children. Widgets hold it as an int and
    treat any non-zero value as vertical. */
enum Orientation
{
    horizontal = 0, // side by side: the tracks are columns
    vertical = 1    // stacked: the tracks are rows
};
} // namespace quillmark
