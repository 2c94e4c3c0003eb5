#pragma once

#include <cstdint>
#include <limits>

namespace noteweft
{

/** A step number as a whole 32-bit number: steps beyond the range saturate instead of
    overflowing, and NaN counts as 0. */
inline std::int32_t wholeStepNumber(double step) noexcept
{
    if (!(step == step))
        return 0;
    if (step <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (step >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(step);
}
} // namespace noteweft
