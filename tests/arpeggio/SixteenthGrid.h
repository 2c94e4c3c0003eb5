#pragma once

#include <cstdint>

namespace noteweft::arptest
{
// Sixteenths at 120 BPM and 48 kHz: the grid the pattern and lane host tests read steps on.
constexpr std::int64_t stepSamples = 6000;
constexpr std::int64_t barSamples = 16 * stepSamples;
constexpr float sixteenth = 4.0f; // "1/16" among the note values
} // namespace noteweft::arptest
