#pragma once

#include "engine/StepPattern.h"

#include <juce_core/juce_core.h>

namespace noteweft
{

/** The step pattern in the saved document's "Pattern" element: the steps and levels, and the
    lanes beside them. */
namespace PatternElement
{
namespace Names
{
inline constexpr const char* ratchets = "ratchets";
inline constexpr const char* offsets = "offsets";
inline constexpr const char* gates = "gates";
inline constexpr const char* ratchetLength = "ratchetLength";
inline constexpr const char* offsetLength = "offsetLength";
inline constexpr const char* gateLength = "gateLength";
} // namespace Names

/** Writes "steps" and "levels", and the lanes only when one of them differs from a new
    pattern's, so a document saved before the lanes existed saves as it did. */
void write(const StepPattern& pattern, juce::XmlElement& element);

/** The pattern the element holds. Steps and levels that do not parse leave those of
    `present`; a lane that does not parse leaves its lane of `present`; a missing attribute
    reads a new pattern's. */
StepPattern read(const juce::XmlElement& element, const StepPattern& present);

/** Whether the steps and levels parse (a preset whose steps do not is damaged). */
bool stepsParse(const juce::XmlElement& element);
} // namespace PatternElement
} // namespace noteweft
