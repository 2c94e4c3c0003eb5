#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sha1
{
using Words = std::array<std::uint32_t, 5>;
using Digest = std::array<std::uint8_t, 20>;

/** One 64-byte block as eight 64-bit words, byte 0 in the most significant byte of word 0:
    the form both compressions read. (Written a word at a time, the block reaches the SHA
    instructions straight from the CPU's store buffer; bytes stored one by one and read as
    wider words would have to reach the cache first, and back-to-back hashes could not
    overlap.) */
using BlockWords = std::array<std::uint64_t, 8>;

/** The longest message that fits one block together with its padding (a 0x80 byte and the
    8-byte length). */
inline constexpr std::size_t maxOneBlockMessage = 55;

/** The two ways of compressing a block; both give the same words. */
enum class Compression
{
    portable,     ///< plain C++, on every CPU
    shaExtensions ///< the x86-64 SHA instructions (SHA-NI)
};

/** True when this build can use the SHA extensions and the CPU has them (CPUID leaf 7,
    EBX bit 29, with SSSE3 and SSE4.1). */
bool cpuHasShaExtensions() noexcept;

/** The compression every hash uses: the SHA extensions where the CPU has them, chosen once
    when the program or module is loaded, otherwise the portable code. */
Compression activeCompression() noexcept;

/** Makes every following hash use the given compression, so that tests and benchmarks can
    run both on one CPU. Returns false and changes nothing when the CPU cannot run it. */
bool useCompression(Compression compression) noexcept;

/** The digest of a message of at most maxOneBlockMessage bytes that the caller has written
    at the start of `block`, with zeros after it: adds the padding's 0x80 byte and the
    length in place and runs a single compression. */
Words digestOfOneBlock(BlockWords& block, std::size_t messageSize) noexcept;

/** The most messages digestsOfOneBlocks takes at once. */
inline constexpr int maxMessagesSideBySide = 5;

/** digestOfOneBlock for `count` (0 to maxMessagesSideBySide) messages at once: digests[i]
    is the digest of the message of messageSizes[i] bytes in blocks[i]. With the SHA
    extensions the compressions run side by side, and a few cost little more than one. */
void digestsOfOneBlocks(BlockWords* blocks, const std::size_t* messageSizes, Words* digests,
                        int count) noexcept;

/** SHA-1 (FIPS 180-4) over a byte stream of any length, with fixed storage: it never
    allocates, so it runs on the audio thread. Feed the bytes with update, then call finish
    once. */
class SHA1
{
public:
    using Words = sha1::Words;
    using Digest = sha1::Digest;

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
    Words state;
    std::array<std::uint8_t, 64> block{};
    std::size_t blockFill = 0;
    std::uint64_t messageBytes = 0;
};
} // namespace sha1
