#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string_view>

namespace noteweft
{

/** A random source for one decision, made only from what is decided (the name), the 64-bit
    key setting and the step the decision belongs to: the SHA-1 digest of the text
    "name:key-in-hex:step" seeds a juce::Random with its first eight bytes, read
    little-endian. The same three inputs give the same draws in every run and on every
    machine. Allocation-free and lock-free; a null name counts as an empty one. */
juce::Random hashRandom(const char* name, std::int64_t key, double step) noexcept;

/** The sources of several names for one key and step, hashed side by side (with the SHA
    extensions several cost little more than one): juce::Random(seeds[i]) draws exactly what
    hashRandom draws for a name of the characters of names[i], the key and the step.
    Allocation-free and lock-free. */
void hashRandomSeeds(const std::string_view* names, int count, std::int64_t key, double step,
                     std::int64_t* seeds) noexcept;

namespace hashtext
{
/** The longest suffix: ":" + 16 hex digits + ":" + the longest step text
    ("-9007199254740991"; "-1.79769e+308" in six significant digits is shorter). */
inline constexpr int maxSuffixLength = 1 + 16 + 1 + 17;

/** Room for the suffix, with spare. */
inline constexpr int suffixCapacity = 48;

/** Writes the part of the hashed text after the name: a colon, the key's bit pattern in
    lowercase hex without leading zeros, a colon, and the step. A whole step below 2^53 in
    magnitude is written with all its digits ("17", "-3", "1234567"); any other step as a
    default-formatted output stream writes a double (six significant digits, "%g" style:
    "0.5", "1.23457e+06", "9.0072e+15", "nan"). Returns the length; nothing is terminated,
    bytes after the text may have been overwritten. */
int formatSuffix(char (&buffer)[suffixCapacity], std::int64_t key, double step) noexcept;
} // namespace hashtext
} // namespace noteweft
