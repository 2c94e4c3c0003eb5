/*
 * Converts a StepPattern to and from its text forms. Step kinds map to single characters, levels
 * are comma-separated numbers, and the side lanes are comma-separated values where an empty gate
 * stands for StepPattern::gateAsControl. The read functions fill a pattern from its first entry
 * onward and return a Result: the number of entries written and, on failure, a message. Entries
 * written before an error stay written. readSavedLane and fromSaved build on these readers. They
 * accept only complete 32-entry saved text, and readSavedLane changes its pattern only when
 * everything parses.
 */
#include "engine/StepPatternText.h"

#include <cctype>

namespace noteweft::StepPatternText
{

// Inverse of kindOf for the four kinds; play and any value outside the enum give 'x'.
char characterOf(StepKind kind) noexcept
{
    switch (kind)
    {
    case StepKind::rest:
        return '-';
    case StepKind::tie:
        return '~';
    case StepKind::chord:
        return 'c';
    case StepKind::play:
        break;
    }
    return 'x';
}

// Any other character, a space included, gives nothing, so readSteps must skip spaces before
// calling this.
std::optional<StepKind> kindOf(char character) noexcept
{
    switch (character)
    {
    case 'x':
        return StepKind::play;
    case '-':
        return StepKind::rest;
    case '~':
        return StepKind::tie;
    case 'c':
        return StepKind::chord;
    default:
        return std::nullopt;
    }
}

// One character for each entry of kinds, so the text length always equals the array size.
std::string stepsText(const StepPattern& pattern)
{
    std::string text;
    for (const auto kind : pattern.kinds)
        text += characterOf(kind);
    return text;
}

// A comma goes between entries but not after the last, for example "100,80,60".
std::string levelsText(const StepPattern& pattern)
{
    std::string text;
    for (std::size_t i = 0; i < pattern.levels.size(); ++i)
    {
        if (i > 0)
            text += ',';
        text += std::to_string(int(pattern.levels[i]));
    }
    return text;
}

// Spaces are skipped. An unknown character or a step beyond the maximum stops the read, and count
// reports how many steps were already written.
Result readSteps(std::string_view text, StepPattern& pattern)
{
    Result result;
    for (const char character : text)
    {
        if (character == ' ')
            continue;
        const auto kind = kindOf(character);
        if (!kind)
            return {result.count, std::string("a step is x (play), - (rest), ~ (tie) or c (chord), not '") +
                                      character + "'"};
        // The check comes before the write, so exactly maximumLength steps succeed and only one
        // more fails.
        if (result.count == StepPattern::maximumLength)
            return {result.count, "a pattern has at most 32 steps"};
        pattern.kinds[std::size_t(result.count++)] = *kind;
    }
    return result;
}

// An empty entry is an error, so an empty text, a trailing comma or ",," fails. Signs are not
// accepted, and "007" reads as 7.
Result readLevels(std::string_view text, StepPattern& pattern)
{
    Result result;
    const auto outOfRange = [](std::string_view entry)
    { return "a level is a whole number from 1 to 100, not '" + std::string(entry) + "'"; };
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = text.find(',', start);
        std::string_view entry =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        // Limiting the entry to three digits keeps level far inside int before the range check.
        if (entry.empty() || entry.size() > 3)
            return {result.count, outOfRange(entry)};
        int level = 0;
        for (const char digit : entry)
        {
            if (!std::isdigit(static_cast<unsigned char>(digit)))
                return {result.count, outOfRange(entry)};
            level = level * 10 + (digit - '0');
        }
        if (level < StepPattern::minimumLevel || level > StepPattern::maximumLevel)
            return {result.count, outOfRange(entry)};
        if (result.count == StepPattern::maximumLength)
            return {result.count, "a pattern has at most 32 levels"};
        pattern.levels[std::size_t(result.count++)] = std::uint8_t(level);
        // The entry with no comma after it is the last one, so the read ends with success.
        if (comma == std::string_view::npos)
            return result;
        start = comma + 1;
    }
}

namespace
{
// The accepted bounds, the empty-entry rule and the error wording for one lane, as used by
// readLane.
struct LaneRange
{
    int minimum;
    int maximum;
    bool emptyAllowed; // an empty entry stands for gateAsControl
    const char* name;
};

// Ratchets, and any Lane value outside the enum, take the bounds after the switch.
LaneRange rangeOf(Lane lane) noexcept
{
    switch (lane)
    {
    case Lane::offsets:
        return {StepPattern::minimumOffset, StepPattern::maximumOffset, false,
                "a pitch offset is a whole number "
                "from -24 to 24"};
    case Lane::gates:
        return {StepPattern::minimumGate, StepPattern::maximumGate, true,
                "a gate is a whole percentage from 10 to 200, or empty for the Gate control's"};
    case Lane::ratchets:
        break;
    }
    return {StepPattern::minimumRatchet, StepPattern::maximumRatchet, false,
            "a ratchet is a whole number from 1 to 4"};
}

// The int8 offsets widen to int with their sign, so -12 reads back as -12.
int valueAt(const StepPattern& pattern, Lane lane, std::size_t index) noexcept
{
    switch (lane)
    {
    case Lane::offsets:
        return pattern.offsets[index];
    case Lane::gates:
        return pattern.gates[index];
    case Lane::ratchets:
        break;
    }
    return pattern.ratchets[index];
}

// The narrowing casts rely on readLane range-checking values first; gateAsControl is the only
// value stored without that check.
void setValueAt(StepPattern& pattern, Lane lane, std::size_t index, int value) noexcept
{
    switch (lane)
    {
    case Lane::offsets:
        pattern.offsets[index] = std::int8_t(value);
        return;
    case Lane::gates:
        pattern.gates[index] = std::uint8_t(value);
        return;
    case Lane::ratchets:
        pattern.ratchets[index] = std::uint8_t(value);
        return;
    }
}

// Only spaces are trimmed; a tab stays in the entry and then fails the digit test.
std::string_view trimmed(std::string_view entry) noexcept
{
    while (!entry.empty() && entry.front() == ' ')
        entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ')
        entry.remove_suffix(1);
    return entry;
}

/** A whole number with an optional sign, of at most three digits. */
std::optional<int> wholeNumber(std::string_view entry) noexcept
{
    // For "-24", the sign is removed and 24 is read, giving -24. "+" alone or "1000" gives
    // nothing, and "-0" gives 0.
    bool negative = false;
    if (!entry.empty() && (entry.front() == '-' || entry.front() == '+'))
    {
        negative = entry.front() == '-';
        entry.remove_prefix(1);
    }
    if (entry.empty() || entry.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char digit : entry)
    {
        if (!std::isdigit(static_cast<unsigned char>(digit)))
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return negative ? -value : value;
}
} // namespace

// Writes every entry up to maximumLength, not just the lane's length. A gate equal to
// gateAsControl becomes an empty entry, as in "50,,100", and readLane reads that back as
// gateAsControl.
std::string laneText(const StepPattern& pattern, Lane lane)
{
    std::string text;
    for (std::size_t i = 0; i < std::size_t(StepPattern::maximumLength); ++i)
    {
        if (i > 0)
            text += ',';
        const int value = valueAt(pattern, lane, i);
        if (!(lane == Lane::gates && value == StepPattern::gateAsControl))
            text += std::to_string(value);
    }
    return text;
}

// Each entry is trimmed, then parsed and range-checked against rangeOf. An empty entry is accepted
// only for gates, so "1,,2" in the ratchets lane fails on its second entry.
Result readLane(std::string_view text, Lane lane, StepPattern& pattern)
{
    const LaneRange range = rangeOf(lane);
    Result result;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = text.find(',', start);
        const std::string_view entry = trimmed(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // This default survives only when the entry is empty and the lane allows it.
        int value = StepPattern::gateAsControl;
        if (!(entry.empty() && range.emptyAllowed))
        {
            const auto number = wholeNumber(entry);
            if (!number || *number < range.minimum || *number > range.maximum)
                return {result.count, std::string(range.name) + ", not '" + std::string(entry) + "'"};
            value = *number;
        }
        // As in readSteps, the limit is checked before writing, so the maximumLength-th value is
        // still stored.
        if (result.count == StepPattern::maximumLength)
            return {result.count, "a lane has at most 32 steps"};
        setValueAt(pattern, lane, std::size_t(result.count++), value);
        if (comma == std::string_view::npos)
            return result;
        start = comma + 1;
    }
}

int laneLength(const StepPattern& pattern, Lane lane) noexcept
{
    switch (lane)
    {
    case Lane::offsets:
        return pattern.offsetLength;
    case Lane::gates:
        return pattern.gateLength;
    case Lane::ratchets:
        break;
    }
    return pattern.ratchetLength;
}

// The length is clamped before narrowing to uint8, so out-of-range input never wraps.
void setLaneLength(StepPattern& pattern, Lane lane, int length) noexcept
{
    const auto clamped = std::uint8_t(StepPattern::clampLength(length));
    switch (lane)
    {
    case Lane::offsets:
        pattern.offsetLength = clamped;
        return;
    case Lane::gates:
        pattern.gateLength = clamped;
        return;
    case Lane::ratchets:
        pattern.ratchetLength = clamped;
        return;
    }
}

// The values must be complete and the length must lie between 1 and maximumLength. Otherwise it
// returns false and pattern is left unchanged.
bool readSavedLane(std::string_view values, std::string_view length, Lane lane, StepPattern& pattern)
{
    // Reading into a copy keeps a failed parse from leaving pattern half-written.
    StepPattern read = pattern;
    const auto readCount = readLane(values, lane, read);
    const auto savedLength = wholeNumber(trimmed(length));
    // The explicit bounds reject a saved length that setLaneLength would otherwise quietly clamp.
    if (!readCount.error.empty() || readCount.count != StepPattern::maximumLength || !savedLength ||
        *savedLength < 1 || *savedLength > StepPattern::maximumLength)
        return false;
    setLaneLength(read, lane, *savedLength);
    pattern = read;
    return true;
}

// Both texts must hold exactly maximumLength entries, or nothing is returned.
std::optional<StepPattern> fromSaved(std::string_view steps, std::string_view levels)
{
    StepPattern pattern;
    // The size check also rules out spaces: readSteps skips them, so a spaced text could reach a
    // full count while being longer than maximumLength characters.
    const auto readStepCount = readSteps(steps, pattern);
    if (!readStepCount.error.empty() || readStepCount.count != StepPattern::maximumLength ||
        steps.size() != std::size_t(StepPattern::maximumLength))
        return std::nullopt;
    // Levels are read into the same pattern the steps went into, so a success carries both.
    const auto readLevelCount = readLevels(levels, pattern);
    if (!readLevelCount.error.empty() || readLevelCount.count != StepPattern::maximumLength)
        return std::nullopt;
    return pattern;
}
} // namespace noteweft::StepPatternText
