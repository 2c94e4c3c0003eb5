#pragma once

#include "random/HashRandom.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace noteweft
{

/** The hash random sources a step's note draws from, hashed side by side when the step is
    planned: with the SHA extensions, the five cost little more than one hashed alone. A
    source is only taken from here for the key and step it was made for; any other is
    hashed when asked for, so what is drawn never depends on what was made in advance. */
class StepDraws
{
public:
    /** What is decided, each with its own source. */
    enum Name
    {
        humanize,    // the note's shift from its step
        probability, // whether it sounds
        velocity,
        gate,
        note, // which held note the Random order plays
        nameCount
    };

    static constexpr unsigned bit(Name name) noexcept { return 1u << name; }

    /** Hashes the sources of the names in `names` (a set of bit(name)) for the key and step,
        side by side; the others are left to be hashed when asked for. */
    void make(unsigned names, std::int64_t keyToUse, double stepToUse) noexcept
    {
        key = keyToUse;
        step = stepToUse;
        made = 0;
        if (names == 0)
            return;
        std::string_view texts[nameCount];
        int indices[nameCount];
        int count = 0;
        for (int i = 0; i < nameCount; ++i)
            if ((names & (1u << i)) != 0)
            {
                texts[count] = nameTexts[i];
                indices[count++] = i;
            }
        std::int64_t madeSeeds[nameCount];
        hashRandomSeeds(texts, count, key, step, madeSeeds);
        for (int i = 0; i < count; ++i)
            seeds[indices[i]] = madeSeeds[i];
        made = names & ((1u << nameCount) - 1);
    }

    /** The same as hashRandom(nameTexts[name].data(), keyToUse, stepToUse). */
    juce::Random get(Name name, std::int64_t keyToUse, double stepToUse) const noexcept
    {
        // The step's bits, not its value: -0.0 and 0.0 hash different texts.
        if ((made & bit(name)) != 0 && keyToUse == key && sameBits(stepToUse, step))
            return juce::Random(seeds[name]);
        return hashRandom(nameTexts[name].data(), keyToUse, stepToUse);
    }

    /** The names as hashed. */
    static constexpr std::string_view nameTexts[nameCount] = {"Humanize", "Probability", "Velocity", "Gate",
                                                              "Note"};

private:
    static bool sameBits(double a, double b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

    std::int64_t seeds[nameCount]{};
    std::int64_t key = 0;
    double step = 0.0;
    unsigned made = 0; // bit(name) for every seed in `seeds`
};
} // namespace noteweft
