#pragma once

#include "engine/StepPatternText.h"

#include <cstdint>

namespace noteweft
{

/** The editor's whole-lane operations: each changes one lane of a pattern, within the first
    `length` steps where it moves steps. */
namespace StepPatternEdits
{
/** Which lane an edit changes: the steps (kinds and levels) or one beside them. */
enum class EditedLane
{
    steps,
    ratchets,
    offsets,
    gates
};

/** The lane as a new pattern has it, its length included (the steps' length is a parameter). */
void reset(StepPattern& pattern, EditedLane lane) noexcept;
/** Moves the first `length` entries one step left (the first becomes the last) or right. */
void rotate(StepPattern& pattern, EditedLane lane, int length, bool left) noexcept;
/** Fills the first `length` entries with values drawn from the key, so the same key gives the
    same lane: steps mostly play, with rests and ties; a few ratchets; offsets in octaves and
    fifths; gates from short to long. */
void randomise(StepPattern& pattern, EditedLane lane, int length, std::int64_t key) noexcept;
} // namespace StepPatternEdits
} // namespace noteweft
