/*
 * Writes a StepPattern into a document element's attributes and reads it back. Steps and levels
 * travel as one pair parsed by fromSaved. Each of the three lanes is listed once in the lanes
 * table with its two attribute names, read through readSavedLane, and written as values plus a
 * length. A missing attribute reads as a new pattern's text, so a document without lanes loads the
 * default lanes.
 */
#include "plugin/PatternElement.h"

#include "engine/StepPatternText.h"
#include "plugin/StateDocument.h"

#include <string>

namespace noteweft::PatternElement
{

namespace
{
using StepPatternText::Lane;

struct LaneNames
{
    Lane lane;
    const char* values;
    const char* length;
};

constexpr LaneNames lanes[] = {{Lane::ratchets, Names::ratchets, Names::ratchetLength},
                               {Lane::offsets, Names::offsets, Names::offsetLength},
                               {Lane::gates, Names::gates, Names::gateLength}};

std::string textOf(const juce::XmlElement& element, const char* name, const std::string& fallback)
{
    return element.hasAttribute(name) ? element.getStringAttribute(name).toStdString() : fallback;
}

std::optional<StepPattern> stepsAndLevels(const juce::XmlElement& element)
{
    namespace Saved = StateDocument::Names;
    // Missing steps or levels fall back to a new pattern's texts, so no value comes back only when
    // text that is present fails to parse.
    const StepPattern defaults;
    return StepPatternText::fromSaved(textOf(element, Saved::steps, StepPatternText::stepsText(defaults)),
                                      textOf(element, Saved::levels, StepPatternText::levelsText(defaults)));
}
} // namespace

void write(const StepPattern& pattern, juce::XmlElement& element)
{
    namespace Saved = StateDocument::Names;
    element.setAttribute(Saved::steps, juce::String(StepPatternText::stepsText(pattern)));
    element.setAttribute(Saved::levels, juce::String(StepPatternText::levelsText(pattern)));
    if (pattern.hasDefaultLanes())
        return;
    for (const auto& lane : lanes)
    {
        element.setAttribute(lane.values, juce::String(StepPatternText::laneText(pattern, lane.lane)));
        element.setAttribute(lane.length, StepPatternText::laneLength(pattern, lane.lane));
    }
}

StepPattern read(const juce::XmlElement& element, const StepPattern& present)
{
    StepPattern result = present;
    if (const auto steps = stepsAndLevels(element))
    {
        result.kinds = steps->kinds;
        result.levels = steps->levels;
    }
    const StepPattern defaults;
    for (const auto& lane : lanes)
    {
        // Each lane starts from a new pattern, so a missing attribute reads as the default rather
        // than as present's lane. A lane that fails to parse takes present's pattern instead.
        StepPattern read = defaults;
        const auto length = std::to_string(StepPatternText::laneLength(defaults, lane.lane));
        if (!StepPatternText::readSavedLane(
                textOf(element, lane.values, StepPatternText::laneText(defaults, lane.lane)),
                textOf(element, lane.length, length), lane.lane, read))
            read = present;
        switch (lane.lane)
        {
        case Lane::ratchets:
            result.ratchets = read.ratchets;
            break;
        case Lane::offsets:
            result.offsets = read.offsets;
            break;
        case Lane::gates:
            result.gates = read.gates;
            break;
        }
        // The length comes from the same source as the values, so a lane's values and length
        // always arrive together.
        StepPatternText::setLaneLength(result, lane.lane, StepPatternText::laneLength(read, lane.lane));
    }
    return result;
}

bool stepsParse(const juce::XmlElement& element)
{
    return stepsAndLevels(element).has_value();
}
} // namespace noteweft::PatternElement
