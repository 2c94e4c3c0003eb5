/*
 * Whole-lane edits for the pattern editor: reset, rotate and randomise each pick their arrays with
 * a switch on EditedLane. The steps lane always moves kinds and levels together, while ratchets,
 * offsets and gates each touch one array, plus that lane's length on reset. Rotate and randomise
 * act only on the first length entries, bounded by StepPattern::clampLength, and leave the rest
 * untouched. Randomise is repeatable: its draws come from hashRandom seeded with a per-lane name
 * and the caller's key.
 */
#include "engine/StepPatternEdits.h"

#include "random/HashRandom.h"

#include <algorithm>

namespace noteweft::StepPatternEdits
{

namespace
{
// Rotates the first clamped length entries by one place; with length 4 and values a b c d e, left
// gives b c d a e and right gives d a b c e, and e stays where it is.
template <typename Array> void rotateFirst(Array& values, int length, bool left) noexcept
{
    const auto end = values.begin() + StepPattern::clampLength(length);
    std::rotate(values.begin(), left ? values.begin() + 1 : end - 1, end);
}

// The name goes to hashRandom with the key, so each lane's draws depend on both. The steps case
// and any value outside the enum fall through to the shared return below.
const char* drawNameOf(EditedLane lane) noexcept
{
    switch (lane)
    {
    case EditedLane::ratchets:
        return "Randomise Ratchets";
    case EditedLane::offsets:
        return "Randomise Offsets";
    case EditedLane::gates:
        return "Randomise Gates";
    case EditedLane::steps:
        break;
    }
    return "Randomise Steps";
}
} // namespace

void reset(StepPattern& pattern, EditedLane lane) noexcept
{
    // A default-constructed pattern supplies each lane's starting values.
    const StepPattern defaults;
    switch (lane)
    {
    case EditedLane::steps:
        // Resetting steps restores kinds and levels but no length, because no steps length is
        // stored here.
        pattern.kinds = defaults.kinds;
        pattern.levels = defaults.levels;
        return;
    case EditedLane::ratchets:
        pattern.ratchets = defaults.ratchets;
        pattern.ratchetLength = defaults.ratchetLength;
        return;
    case EditedLane::offsets:
        pattern.offsets = defaults.offsets;
        pattern.offsetLength = defaults.offsetLength;
        return;
    case EditedLane::gates:
        pattern.gates = defaults.gates;
        pattern.gateLength = defaults.gateLength;
        return;
    }
}

void rotate(StepPattern& pattern, EditedLane lane, int length, bool left) noexcept
{
    switch (lane)
    {
    case EditedLane::steps:
        // Kinds and levels rotate by the same amount, so each step keeps its own level.
        rotateFirst(pattern.kinds, length, left);
        rotateFirst(pattern.levels, length, left);
        return;
    case EditedLane::ratchets:
        rotateFirst(pattern.ratchets, length, left);
        return;
    case EditedLane::offsets:
        rotateFirst(pattern.offsets, length, left);
        return;
    case EditedLane::gates:
        rotateFirst(pattern.gates, length, left);
        return;
    }
}

void randomise(StepPattern& pattern, EditedLane lane, int length, std::int64_t key) noexcept
{
    auto random = hashRandom(drawNameOf(lane), key, 0.0);
    static constexpr std::int8_t offsets[] = {0, 0, 0, 12, -12, 7, 5, 24};
    static constexpr StepKind kinds[] = {StepKind::play, StepKind::play, StepKind::play, StepKind::play,
                                         StepKind::rest, StepKind::tie,  StepKind::chord};
    // Clamping once before the loop keeps the indices within the same range rotate uses.
    length = StepPattern::clampLength(length);
    for (std::size_t i = 0; i < std::size_t(length); ++i)
        switch (lane)
        {
        case EditedLane::steps:
            // Step 0 is always play and draws no kind, so the steps lane takes one draw fewer than
            // two per step.
            pattern.kinds[i] = i == 0 ? StepKind::play : kinds[random.nextInt(int(std::size(kinds)))];
            // The level is 40 plus 20 times a draw, for example 60 when the draw is 1.
            pattern.levels[i] = std::uint8_t(40 + 20 * random.nextInt(4));
            break;
        case EditedLane::ratchets:
            // When the first draw is 0, a second draw is added to 2 (a second draw of 1 gives 3);
            // otherwise the step gets a single ratchet.
            pattern.ratchets[i] = std::uint8_t(random.nextInt(4) == 0 ? 2 + random.nextInt(3) : 1);
            break;
        case EditedLane::offsets:
            // 0 is listed three times among the eight entries, so it is drawn more often than each
            // other value.
            pattern.offsets[i] = offsets[random.nextInt(int(std::size(offsets)))];
            break;
        case EditedLane::gates:
            // Gates move in steps of 10 from StepPattern::minimumGate; a draw of 5 gives
            // minimumGate + 50.
            pattern.gates[i] = std::uint8_t(StepPattern::minimumGate + 10 * random.nextInt(15));
            break;
        }
}
} // namespace noteweft::StepPatternEdits
