#pragma once

#include <array>
#include <cstdint>

namespace noteweft
{

/** A step that sounded with more than one repeat: what each later repeat plays again. The
    note order is asked once, at the first repeat, so the later ones play what it chose. */
struct RatchetedStep
{
    static constexpr int maximumNotes = 128; // a chord step plays each pitch at most once

    double step = -1.0;
    int repeats = 1;
    int channel = 0;
    double repeatGate = 0.0; // in steps: the step's gate divided among its repeats
    int ties = 0;            // whole steps the last repeat lasts longer
    int noteCount = 0;
    std::array<std::uint8_t, maximumNotes> notes{};
    std::array<std::uint8_t, maximumNotes> velocities{};
};
} // namespace noteweft
