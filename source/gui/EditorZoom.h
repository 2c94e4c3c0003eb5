#pragma once

#include "plugin/UserSettings.h"

#include <algorithm>
#include <array>

namespace noteweft
{

/** The sizes the editor is offered in, from the header's menu, and the one the player keeps. */
namespace EditorZoom
{
/** From 75 % for small screens up to 200 %. */
inline constexpr std::array<int, 6> percentages{75, 90, 100, 125, 150, 200};
inline constexpr int standard = 100;

inline bool isOffered(int percent)
{
    return std::find(percentages.begin(), percentages.end(), percent) != percentages.end();
}

/** The zoom the player chose last; the standard one when none is kept or the kept one is
    not offered. */
inline int kept()
{
    const int percent = UserSettings::editorZoom(standard);
    return isOffered(percent) ? percent : standard;
}
} // namespace EditorZoom
} // namespace noteweft
