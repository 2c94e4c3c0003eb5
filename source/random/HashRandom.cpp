#include "HashRandom.h"

#include "SHA1.h"

#include <charconv>
#include <cstring>

namespace hashtext
{
int formatSuffix(char (&buffer)[suffixCapacity], std::int64_t key, double step) noexcept
{
    int length = 0;
    buffer[length++] = ':';

    // The stream's hex mode writes a signed number as its unsigned bit pattern.
    const auto bits = static_cast<std::uint64_t>(key);
    int digits = 1;
    while (digits < 16 && (bits >> (4 * digits)) != 0)
        ++digits;
    for (int i = digits - 1; i >= 0; --i)
        buffer[length++] = "0123456789abcdef"[(bits >> (4 * i)) & 0xf];

    buffer[length++] = ':';

    // Same digits as printf("%.6g"), independent of the locale, without allocating.
    const auto result =
        std::to_chars(buffer + length, buffer + suffixCapacity, step, std::chars_format::general, 6);
    return static_cast<int>(result.ptr - buffer);
}
} // namespace hashtext

juce::Random hashRandom(const char* name, std::int64_t key, double step) noexcept
{
    sha1::SHA1 hasher;
    if (name != nullptr)
        hasher.update(name, std::strlen(name));

    char suffix[hashtext::suffixCapacity];
    hasher.update(suffix, static_cast<std::size_t>(hashtext::formatSuffix(suffix, key, step)));

    const auto digest = sha1::SHA1::toBytes(hasher.finish());
    std::uint64_t seed = 0;
    for (int i = 7; i >= 0; --i)
        seed = (seed << 8) | digest[static_cast<std::size_t>(i)];
    return juce::Random(static_cast<juce::int64>(seed));
}
