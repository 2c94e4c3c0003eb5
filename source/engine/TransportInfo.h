#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace noteweft
{

/** The host's position and the step clock of the current block. Positions are in steps:
    one step is one arpeggio note slot, `stepLength` quarter notes long. Times that outlive
    a block are counted on the engine's sample clock (samples processed since the engine
    was created). */
struct TransportInfo
{
    /** A position in steps split into the whole step it lies in and the part after it. A
        position within 0.00001 of a step boundary counts as lying on it. */
    struct StepSplit
    {
        double index;
        double fraction;
    };

    /** A positive length in samples as a whole number, rounded up, at least 1 and never
        beyond the int range. */
    static int samplesRoundedUp(double samples) noexcept
    {
        return int(std::clamp(std::ceil(samples), 1.0, 2147483647.0));
    }

    static StepSplit splitStepPosition(double position) noexcept
    {
        StepSplit split{std::floor(position), 0.0};
        split.fraction = position - split.index;
        if (split.fraction < 0.00001)
        {
            split.fraction = 0.0;
        }
        else if (split.fraction > 0.99999)
        {
            split.index += 1.0;
            split.fraction = 0.0;
        }
        return split;
    }

    /** Where the step count is anchored: step `step` lies at `quarterNotes`. Steps on the
        song's grid are counted from position zero (both 0) or from a bar line; "msec" steps
        that carried on through a change of step length count on from where it left them. */
    struct StepOrigin
    {
        double quarterNotes = 0.0;
        double step = 0.0;

        double stepsAt(double position, double length) const noexcept
        {
            // Most step lengths are powers of two (1/4, 1/8, 1/16 ...): their reciprocal is
            // exact, and multiplying by it gives the quotient bit for bit, without the slow
            // division on which the rest of the block waits.
            if (const double reciprocal = exactReciprocal(length); reciprocal != 0.0)
                return step + (position - quarterNotes) * reciprocal;
            return step + (position - quarterNotes) / length;
        }
        double quarterNotesAt(double steps, double length) const noexcept
        {
            return quarterNotes + (steps - step) * length;
        }
    };

    /** 1 / value when `value` is a positive power of two whose reciprocal is a normal number
        (then x * (1 / value) and x / value are the same number for every x), otherwise 0.
        Also 0 where the compiler may fuse the product into a multiply-add (FMA), which would
        round differently from the quotient. */
    static double exactReciprocal([[maybe_unused]] double value) noexcept
    {
#if !(defined(__x86_64__) || defined(_M_X64)) || defined(__FMA__)
        return 0.0;
#else
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        constexpr std::uint64_t signAndMantissa = 0x800fffffffffffffull;
        const std::uint64_t exponent = bits >> 52; // the sign is zero when it is used
        if ((bits & signAndMantissa) != 0 || exponent == 0 || exponent >= 2046)
            return 0.0;
        bits = (2046 - exponent) << 52; // 2^(exponent - 1023) -> 2^(1023 - exponent)
        double reciprocal = 0.0;
        std::memcpy(&reciprocal, &bits, sizeof bits);
        return reciprocal;
#endif
    }

    /** Stores a position given in quarter notes and derives the step fields. */
    void setPosition(double quarterNotes) noexcept
    {
        stepPosition = origin.stepsAt(quarterNotes, stepLength);
        const auto split = splitStepPosition(stepPosition);
        stepIndex = split.index;
        stepFraction = split.fraction;
    }

    double stepPosition = -1.0; // never snapped
    double stepFraction = 0.0;  // snapped to 0 near whole numbers
    double stepIndex = -1.0;    // snapped up near the next whole number
    int samplesPerQuarter = 1;  // rounded up
    bool isPlaying = false;
    std::int64_t blockStartTicks = 0; // the sample clock at the block's first sample
    std::int64_t ticksPerStep = 1;    // samples per step on the sample clock
    double stepLength = 1.0;          // quarter notes
    StepOrigin origin;
};
} // namespace noteweft
