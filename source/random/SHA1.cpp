#include "SHA1.h"

namespace sha1
{
namespace
{
constexpr std::uint32_t rotateLeft(std::uint32_t value, int bits) noexcept
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace

SHA1::SHA1() noexcept : state{{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}} {}

void SHA1::update(std::uint8_t byte) noexcept
{
    block[blockFill++] = byte;
    ++messageBytes;
    if (blockFill == block.size())
        transformBlock();
}

void SHA1::update(const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        update(bytes[i]);
}

SHA1::Words SHA1::finish() noexcept
{
    const std::uint64_t messageBits = messageBytes * 8u;

    block[blockFill++] = 0x80;
    if (blockFill > 56)
    {
        while (blockFill < block.size())
            block[blockFill++] = 0;
        transformBlock();
    }
    while (blockFill < 56)
        block[blockFill++] = 0;
    for (int shift = 56; shift >= 0; shift -= 8)
        block[blockFill++] = static_cast<std::uint8_t>(messageBits >> shift);
    transformBlock();
    return state;
}

SHA1::Digest SHA1::toBytes(const Words& words) noexcept
{
    Digest digest{};
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            digest[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * b));
    return digest;
}

void SHA1::transformBlock() noexcept
{
    // The message schedule is kept as a rolling window of its last sixteen words and
    // extended inside the rounds. (A full 80-word schedule computed up front gets
    // vectorised by the compiler into loads of words stored just before, which stall on
    // store forwarding and cost about half the time of a hash.)
    std::uint32_t window[16];
    for (std::size_t t = 0; t < 16; ++t)
        window[t] = (std::uint32_t(block[t * 4]) << 24) | (std::uint32_t(block[t * 4 + 1]) << 16) |
                    (std::uint32_t(block[t * 4 + 2]) << 8) | std::uint32_t(block[t * 4 + 3]);
    auto word = [&window](std::size_t t) noexcept
    {
        if (t < 16)
            return window[t];
        const std::uint32_t next = rotateLeft(
            window[(t - 3) & 15] ^ window[(t - 8) & 15] ^ window[(t - 14) & 15] ^ window[t & 15], 1);
        window[t & 15] = next;
        return next;
    };

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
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
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    blockFill = 0;
}
} // namespace sha1
