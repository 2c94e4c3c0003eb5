#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sha1
{
/** SHA-1 (FIPS 180-4) over a byte stream, with fixed storage: it never allocates, so it
    runs on the audio thread. Feed the bytes with update, then call finish once. */
class SHA1
{
public:
    using Words = std::array<std::uint32_t, 5>;
    using Digest = std::array<std::uint8_t, 20>;

    /** Starts from the five standard initial words. */
    SHA1() noexcept;

    void update(std::uint8_t byte) noexcept;
    void update(const void* data, std::size_t size) noexcept;

    /** Applies the padding (a one bit, zeros, and the message length in bits as a 64-bit
        big-endian number) and returns the five state words. Call it once. */
    Words finish() noexcept;

    /** The digest bytes: each word most significant byte first, in order. */
    static Digest toBytes(const Words& words) noexcept;

private:
    void transformBlock() noexcept;

    Words state;
    std::array<std::uint8_t, 64> block{};
    std::size_t blockFill = 0;
    std::uint64_t messageBytes = 0;
};
} // namespace sha1
