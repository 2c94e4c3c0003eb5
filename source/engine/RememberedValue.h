#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace noteweft
{

/** A value computed from a few numbers, kept with the bit patterns of those numbers and
    computed again only when one of them changes. The engine's block routine divides by the
    tempo, the step length and the block's length; while these stay the same from block to
    block (nearly always), its divisions, each as slow as a dozen other operations and
    waiting on one another, are skipped. Equal bits give the same value, so nothing a
    block computes changes. */
template <int inputCount> class RememberedValue
{
public:
    template <typename Compute, typename... Inputs> double get(Compute&& compute, Inputs... inputs) noexcept
    {
        static_assert(sizeof...(Inputs) == inputCount);
        const std::array<std::uint64_t, inputCount> bits{bitsOf(inputs)...};
        if (!valid || bits != lastInputs)
        {
            value = compute();
            lastInputs = bits;
            valid = true;
        }
        return value;
    }

private:
    static std::uint64_t bitsOf(double number) noexcept
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        return bits;
    }
    template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
    static std::uint64_t bitsOf(Integer number) noexcept
    {
        return static_cast<std::uint64_t>(number);
    }

    std::array<std::uint64_t, inputCount> lastInputs{};
    double value = 0.0;
    bool valid = false;
};
} // namespace noteweft
