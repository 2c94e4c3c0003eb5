#pragma once

#include "engine/StepPattern.h"

#include <optional>
#include <string>
#include <string_view>

namespace noteweft
{

/** The pattern's text forms: the saved document's "steps" (one character a step: `x` play,
    `-` rest, `~` tie, `c` chord) and "levels" (whole percentages, comma-separated), the
    lanes' values (comma-separated; a gate left empty follows the Gate control), and the
    shorter forms the render tool takes, which set the first steps and leave the rest as they
    are. */
namespace StepPatternText
{
char characterOf(StepKind kind) noexcept;
std::optional<StepKind> kindOf(char character) noexcept;

/** All 32 steps, as saved. */
std::string stepsText(const StepPattern& pattern);
/** All 32 levels, as saved. */
std::string levelsText(const StepPattern& pattern);

/** The pattern of a saved "steps" and "levels" pair, both complete (32 entries), or nothing
    when either does not parse. */
std::optional<StepPattern> fromSaved(std::string_view steps, std::string_view levels);

/** Reads up to 32 step characters, spaces ignored, into the first steps of `pattern`;
    returns the count, or an error message. */
struct Result
{
    int count = 0;
    std::string error; // empty when the text was read
};
Result readSteps(std::string_view text, StepPattern& pattern);
/** Reads up to 32 comma-separated levels into the first levels of `pattern`. */
Result readLevels(std::string_view text, StepPattern& pattern);

/** The lanes beside the steps. */
enum class Lane
{
    ratchets,
    offsets,
    gates
};

/** A lane's 32 values, as saved. */
std::string laneText(const StepPattern& pattern, Lane lane);
/** Reads up to 32 comma-separated values into the first entries of the lane (ratchets 1 to
    4, offsets -24 to 24, gates 10 to 200 or empty); the lane's length is left as it is. */
Result readLane(std::string_view text, Lane lane, StepPattern& pattern);
/** A lane's saved values (all 32) and length, or nothing when either does not parse. */
bool readSavedLane(std::string_view values, std::string_view length, Lane lane, StepPattern& pattern);
/** A lane's length, as saved. */
int laneLength(const StepPattern& pattern, Lane lane) noexcept;
void setLaneLength(StepPattern& pattern, Lane lane, int length) noexcept;
} // namespace StepPatternText
} // namespace noteweft
