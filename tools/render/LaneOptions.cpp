/*
 * Keeps one table that links each lane option to its StepPatternText lane and to the two Pattern
 * attribute names it sets. list() hands the options to --help in table order, and attributesOf
 * parses an option's text with readLane, then returns the lane's saved text and the count given.
 */
#include "LaneOptions.h"

#include "engine/StepPatternText.h"
#include "plugin/PatternElement.h"

#include <cstring>

namespace noteweft::LaneOptions
{

namespace
{
using StepPatternText::Lane;

// `values` names the attribute that holds the lane's text, and `length` names the attribute that
// holds its count.
struct LaneEntry
{
    LaneOption option;
    Lane lane;
    const char* values;
    const char* length;
};

const std::vector<LaneEntry>& entries()
{
    namespace Names = PatternElement::Names;
    // The order of this table is the order list() returns and --help shows.
    static const std::vector<LaneEntry> table{
        {{"--ratchets", "R1,R2,...",
          "repeats within each step, 1 to 4: a played step sounds that many times, evenly within it; the "
          "lane "
          "is as long as the count given"},
         Lane::ratchets,
         Names::ratchets,
         Names::ratchetLength},
        {{"--offsets", "O1,O2,...",
          "a pitch offset for each step, -24 to 24 semitones, added after the octaves; the lane is as long "
          "as "
          "the count given"},
         Lane::offsets,
         Names::offsets,
         Names::offsetLength},
        {{"--gates", "G1,G2,...",
          "a gate for each step, 10 to 200 % of the step, empty for the Gate control's (e.g. 50,,100); the "
          "lane is as long as the count given"},
         Lane::gates,
         Names::gates,
         Names::gateLength},
    };
    return table;
}
} // namespace

const std::vector<LaneOption>& list()
{
    // Built once from the same table, so every name list() offers is one that attributesOf
    // matches.
    static const std::vector<LaneOption> options = []
    {
        std::vector<LaneOption> result;
        for (const auto& entry : entries())
            result.push_back(entry.option);
        return result;
    }();
    return options;
}

std::vector<std::pair<std::string, std::string>> attributesOf(const std::string& optionName,
                                                              const std::string& text, std::string& error)
{
    for (const auto& entry : entries())
    {
        if (optionName != entry.option.name)
            continue;
        // A default pattern, so laneText writes the values given followed by a new pattern's own
        // entries.
        StepPattern pattern;
        const auto read = StepPatternText::readLane(text, entry.lane, pattern);
        if (!read.error.empty())
        {
            error = optionName + ": " + read.error;
            return {};
        }
        return {{entry.values, StepPatternText::laneText(pattern, entry.lane)},
                {entry.length, std::to_string(read.count)}};
    }
    // Reached only when no entry has this name.
    error = "no lane option " + optionName;
    return {};
}
} // namespace noteweft::LaneOptions
