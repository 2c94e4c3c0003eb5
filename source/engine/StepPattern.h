#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace noteweft
{

/** What one step of the pattern does with the arpeggio's note at that step. */
enum class StepKind : std::uint8_t
{
    play, // the step plays its note
    rest, // the step sounds nothing and does not ask the note order
    tie   // the note of the played step before it lasts one more step
};

/** The step pattern: 32 steps, each a kind and a level (1 to 100 % of the note's velocity).
    How many of them are used is the "Pattern Steps" parameter; the arpeggio's step number,
    modulo that length, picks the step. A plain value, handed to the audio thread whole. */
struct StepPattern
{
    static constexpr int maximumLength = 32;
    static constexpr int defaultLength = 16;
    static constexpr int minimumLevel = 1;
    static constexpr int maximumLevel = 100;

    std::array<StepKind, maximumLength> kinds{};
    std::array<std::uint8_t, maximumLength> levels = filledLevels(maximumLevel);

    static constexpr std::array<std::uint8_t, maximumLength> filledLevels(int level) noexcept
    {
        std::array<std::uint8_t, maximumLength> result{};
        for (auto& entry : result)
            entry = std::uint8_t(level);
        return result;
    }

    static constexpr int clampLength(int length) noexcept { return std::clamp(length, 1, maximumLength); }

    /** The pattern step an arpeggio step uses: the step number modulo the length, taken
        non-negative, so that a pattern of 16 sixteenths lines up with every 4/4 bar. */
    static int indexOfStep(double step, int length) noexcept
    {
        length = clampLength(length);
        if (!std::isfinite(step))
            return 0;
        const double whole = std::floor(step);
        // Looked up at every step: an integer remainder where the step fits, far cheaper than
        // fmod, which gives the same for whole numbers of any size and takes the rest.
        if (std::abs(whole) < 9.0e18)
        {
            const auto index = std::int64_t(whole) % length;
            return int(index < 0 ? index + length : index);
        }
        double index = std::fmod(whole, double(length));
        if (index < 0.0)
            index += length;
        return std::clamp(int(index), 0, length - 1);
    }

    /** How many tie steps follow the step at `index` within the first `length` steps, counted
        round the end of the pattern; never the whole pattern again. */
    int tiesAfter(int index, int length) const noexcept
    {
        length = clampLength(length);
        int ties = 0;
        for (int next = index + 1; ties < length - 1; ++next)
        {
            if (kinds[std::size_t(next % length)] != StepKind::tie)
                break;
            ++ties;
        }
        return ties;
    }

    /** The velocity scaled by a step's level, rounded half up, never below 1. */
    static int scaledVelocity(int velocity, int level) noexcept
    {
        if (level >= maximumLevel)
            return velocity;
        return std::max(1, (velocity * std::max(level, minimumLevel) + 50) / 100);
    }

    bool operator==(const StepPattern& other) const noexcept
    {
        return kinds == other.kinds && levels == other.levels;
    }
    bool operator!=(const StepPattern& other) const noexcept { return !(*this == other); }
};
} // namespace noteweft
