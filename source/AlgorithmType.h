#pragma once

#include <array>

/** The numbers held by the "algorithm" setting. Up and Down are older numbers that are
    turned into Linear when selected; no algorithm object reports them. */
enum AlgorithmType
{
    Random = 0,
    Up = 1,
    Down = 2,
    Linear = 3,
    Spiral = 4
};

/** The algorithms the editor offers, as parallel lists of names and numbers. */
inline constexpr std::array<const char*, 3> algorithmNames{{"Random", "Linear", "Spiral"}};
inline constexpr std::array<int, 3> algorithmValues{
    {AlgorithmType::Random, AlgorithmType::Linear, AlgorithmType::Spiral}};
