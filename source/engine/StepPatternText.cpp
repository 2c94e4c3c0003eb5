#include "engine/StepPatternText.h"

#include <cctype>

namespace noteweft::StepPatternText
{

char characterOf(StepKind kind) noexcept
{
    switch (kind)
    {
    case StepKind::rest:
        return '-';
    case StepKind::tie:
        return '~';
    case StepKind::play:
        break;
    }
    return 'x';
}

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
    default:
        return std::nullopt;
    }
}

std::string stepsText(const StepPattern& pattern)
{
    std::string text;
    for (const auto kind : pattern.kinds)
        text += characterOf(kind);
    return text;
}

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

Result readSteps(std::string_view text, StepPattern& pattern)
{
    Result result;
    for (const char character : text)
    {
        if (character == ' ')
            continue;
        const auto kind = kindOf(character);
        if (!kind)
            return {result.count,
                    std::string("a step is x (play), - (rest) or ~ (tie), not '") + character + "'"};
        if (result.count == StepPattern::maximumLength)
            return {result.count, "a pattern has at most 32 steps"};
        pattern.kinds[std::size_t(result.count++)] = *kind;
    }
    return result;
}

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
        if (comma == std::string_view::npos)
            return result;
        start = comma + 1;
    }
}

std::optional<StepPattern> fromSaved(std::string_view steps, std::string_view levels)
{
    StepPattern pattern;
    const auto readStepCount = readSteps(steps, pattern);
    if (!readStepCount.error.empty() || readStepCount.count != StepPattern::maximumLength ||
        steps.size() != std::size_t(StepPattern::maximumLength))
        return std::nullopt;
    const auto readLevelCount = readLevels(levels, pattern);
    if (!readLevelCount.error.empty() || readLevelCount.count != StepPattern::maximumLength)
        return std::nullopt;
    return pattern;
}
} // namespace noteweft::StepPatternText
