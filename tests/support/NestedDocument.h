#pragma once

#include <string>

namespace noteweft
{

/** A saved document `levels` elements deep: the root element (its tag and attributes as
    given) holding a chain of `levels` - 1 nested "a" elements. The framework's XML reader
    recurses once per level, and some thousands of them overflow its stack. */
inline std::string
nestedDocument(int levels, const std::string& root = R"(Vorda-Preset version="2" key="7" algorithm="4")")
{
    const auto rootName = root.substr(0, root.find(' '));
    std::string text = "<" + root + ">";
    text.reserve(text.size() + 8 * std::size_t(levels) + rootName.size() + 3);
    for (int i = 1; i < levels; ++i)
        text += "<a>";
    for (int i = 1; i < levels; ++i)
        text += "</a>";
    return text + "</" + rootName + ">";
}
} // namespace noteweft
