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
    tie,  // the note of the played step before it lasts one more step
    chord // the step plays every note the order plays over at once
};

/** Whether a step of this kind sounds (and asks the note order for its step). */
constexpr bool soundsNotes(StepKind kind) noexcept
{
    return kind == StepKind::play || kind == StepKind::chord;
}

/** The step pattern: 32 steps, each a kind and a level (1 to 100 % of the note's velocity).
    How many of them are used is the "Pattern Steps" parameter; the arpeggio's step number,
    modulo that length, picks the step. Beside it run three lanes, each with a length of its
    own, so that lanes of different lengths make figures longer than any of them: ratchets
    (repeats within a step), a pitch offset and a gate per step. A plain value, handed to the
    audio thread whole. */
struct StepPattern
{
    static constexpr int maximumLength = 32;
    static constexpr int defaultLength = 16;
    static constexpr int minimumLevel = 1;
    static constexpr int maximumLevel = 100;

    static constexpr int minimumRatchet = 1;
    static constexpr int maximumRatchet = 4;
    static constexpr int minimumOffset = -24; // semitones
    static constexpr int maximumOffset = 24;
    static constexpr int gateAsControl = 0; // a gate lane entry that leaves the Gate control's
    static constexpr int minimumGate = 10;  // percent of a step
    static constexpr int maximumGate = 200;

    std::array<StepKind, maximumLength> kinds{};
    std::array<std::uint8_t, maximumLength> levels = filledLevels(maximumLevel);

    std::array<std::uint8_t, maximumLength> ratchets = filledLevels(minimumRatchet);
    std::array<std::int8_t, maximumLength> offsets{};
    std::array<std::uint8_t, maximumLength> gates{}; // gateAsControl or a percentage
    std::uint8_t ratchetLength = defaultLength;
    std::uint8_t offsetLength = defaultLength;
    std::uint8_t gateLength = defaultLength;

    static constexpr std::array<std::uint8_t, maximumLength> filledLevels(int level) noexcept
    {
        std::array<std::uint8_t, maximumLength> result{};
        for (auto& entry : result)
            entry = std::uint8_t(level);
        return result;
    }

    /** Each lane's step for an arpeggio step, picked as the pattern's step is. */
    struct LaneSteps
    {
        int ratchet = 0;
        int offset = 0;
        int gate = 0;
    };
    LaneSteps laneStepsOf(double step) const noexcept
    {
        // One conversion and whole-number remainders where the step fits, as it does on any
        // timeline a host plays: the lanes cost little more than the steps alone.
        constexpr double wholeLimit = 4.0e18;
        if (!(std::abs(step) < wholeLimit))
            return {indexOfStep(step, ratchetLength), indexOfStep(step, offsetLength),
                    indexOfStep(step, gateLength)};
        const auto whole = static_cast<std::int64_t>(std::floor(step));
        const auto index = [whole](int length)
        {
            length = clampLength(length);
            const auto remainder = int(whole % length);
            return remainder < 0 ? remainder + length : remainder;
        };
        return {index(ratchetLength), index(offsetLength), index(gateLength)};
    }

    /** Each lane's entry at its step. */
    int ratchetAt(int laneStep) const noexcept
    {
        return std::clamp(int(ratchets[std::size_t(laneStep)]), minimumRatchet, maximumRatchet);
    }
    int offsetAt(int laneStep) const noexcept
    {
        return std::clamp(int(offsets[std::size_t(laneStep)]), minimumOffset, maximumOffset);
    }
    /** The gate lane's percentage, or gateAsControl. */
    int gateAt(int laneStep) const noexcept
    {
        const int gate = gates[std::size_t(laneStep)];
        return gate == gateAsControl ? gateAsControl : std::clamp(gate, minimumGate, maximumGate);
    }

    /** A note moved by an offset, folded back by octaves into the MIDI range: an offset
        never drops a note nor wraps it round to the other end. */
    static int offsetNote(int note, int offset) noexcept
    {
        int moved = note + offset;
        while (moved < 0)
            moved += 12;
        while (moved > 127)
            moved -= 12;
        return moved;
    }

    /** Whether the three lanes are as a new pattern has them: each lane changes nothing. */
    bool hasDefaultLanes() const noexcept
    {
        const StepPattern defaults;
        return ratchets == defaults.ratchets && offsets == defaults.offsets && gates == defaults.gates &&
               ratchetLength == defaults.ratchetLength && offsetLength == defaults.offsetLength &&
               gateLength == defaults.gateLength;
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
        return kinds == other.kinds && levels == other.levels && ratchets == other.ratchets &&
               offsets == other.offsets && gates == other.gates && ratchetLength == other.ratchetLength &&
               offsetLength == other.offsetLength && gateLength == other.gateLength;
    }
    bool operator!=(const StepPattern& other) const noexcept { return !(*this == other); }
};
} // namespace noteweft
