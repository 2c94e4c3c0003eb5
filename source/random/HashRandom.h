#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** A random source for one decision, made only from what is decided (the name), the 64-bit
    key setting and the step the decision belongs to: the SHA-1 digest of the text
    "name:key-in-hex:step" seeds a juce::Random with its first eight bytes, read
    little-endian. The same three inputs give the same draws in every run and on every
    machine. Allocation-free and lock-free; a null name counts as an empty one. */
juce::Random hashRandom(const char* name, std::int64_t key, double step) noexcept;

namespace hashtext
{
/** Room for ":" + 16 hex digits + ":" + the longest double in six significant digits
    ("-1.79769e+308"), with spare. */
inline constexpr int suffixCapacity = 48;

/** Writes the part of the hashed text after the name: a colon, the key's bit pattern in
    lowercase hex without leading zeros, a colon, and the step as a default-formatted
    output stream writes a double (six significant digits, "%g" style). Returns the
    length; nothing is terminated. */
int formatSuffix(char (&buffer)[suffixCapacity], std::int64_t key, double step) noexcept;
} // namespace hashtext
