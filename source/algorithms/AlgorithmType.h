#pragma once

#include <optional>

namespace noteweft
{

/** The numbers held by the "algorithm" setting. Up and Down are older numbers that are
    turned into Linear where a saved document is read, so the setting never holds them and no
    algorithm object reports them. */
enum AlgorithmType
{
    Random = 0,
    Up = 1,
    Down = 2,
    Linear = 3,
    Spiral = 4
};

/** Whether a number of the "algorithm" setting names a note order of today's. A stored
    number that names none (from a later version, or a damaged file) is kept as it is, so
    that it is saved back unchanged, and plays as `playedAlgorithm` says. */
constexpr bool namesAlgorithm(int algorithm) noexcept
{
    return algorithm == Random || algorithm == Linear || algorithm == Spiral;
}

/** The note order that plays for a number of the setting: the one it names, else the
    default order, Random. */
constexpr int playedAlgorithm(int algorithm) noexcept
{
    return namesAlgorithm(algorithm) ? algorithm : Random;
}

/** What an older number stands for today: Up (1) and Down (2) were note orders of their own
    and are now Linear, ascending or descending, without zigzag. */
struct ConvertedAlgorithm
{
    int algorithm = Linear;
    int linearDirection = 0;
    bool zigzag = false;
};

/** The conversion of an older number, or nothing for a number of today's. */
inline std::optional<ConvertedAlgorithm> convertOlderAlgorithm(int algorithm) noexcept
{
    if (algorithm != Up && algorithm != Down)
        return std::nullopt;
    return ConvertedAlgorithm{Linear, algorithm == Up ? 0 : 1, false};
}
} // namespace noteweft
