#include "random/SHA1Compression.h"

namespace sha1::detail
{
namespace
{
constexpr std::uint32_t rotateLeft(std::uint32_t value, int bits) noexcept
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace

void compressPortable(const Words& in, const BlockWords& block, Words& out) noexcept
{
    // The message schedule is kept as a rolling window of its last sixteen words and
    // extended inside the rounds. (A full 80-word schedule computed up front gets
    // vectorised by the compiler into loads of words stored just before, which stall on
    // store forwarding and cost about half the time of a hash.)
    std::uint32_t window[16];
    for (std::size_t t = 0; t < 8; ++t)
    {
        window[2 * t] = static_cast<std::uint32_t>(block[t] >> 32);
        window[2 * t + 1] = static_cast<std::uint32_t>(block[t]);
    }
    auto word = [&window](std::size_t t) noexcept
    {
        if (t < 16)
            return window[t];
        const std::uint32_t next = rotateLeft(
            window[(t - 3) & 15] ^ window[(t - 8) & 15] ^ window[(t - 14) & 15] ^ window[t & 15], 1);
        window[t & 15] = next;
        return next;
    };

    std::uint32_t a = in[0], b = in[1], c = in[2], d = in[3], e = in[4];
    for (std::size_t t = 0; t < 80; ++t)
    {
        std::uint32_t f, k;
        if (t < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        }
        else if (t < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        }
        else if (t < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = rotateLeft(a, 5) + f + e + k + word(t);
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    out = {{in[0] + a, in[1] + b, in[2] + c, in[3] + d, in[4] + e}};
}
} // namespace sha1::detail
