/*
 * Computes SHA-1 digests and sends every block compression through an atomic function pointer,
 * which is set when the module loads to the x86 SHA-extension compression if the CPU has it and to
 * the portable one otherwise. The one-block path pads a message already written into big-endian
 * 64-bit words and compresses it from the initial state. The batch path pads each block and, when
 * the extensions are active and the batch fits, compresses the blocks side by side. The streaming
 * SHA1 class gathers bytes into a 64-byte buffer and repacks each full buffer into those words;
 * finish adds the padding and the length. useCompression can replace the choice at any time.
 */
#include "random/SHA1.h"

#include "random/SHA1Compression.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace sha1
{
namespace
{
// The standard SHA-1 initial hash values, the state every digest here starts from.
constexpr Words initialWords{{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}};

using CompressFunction = void (*)(const Words&, const BlockWords&, Words&) noexcept;

bool extensionsAvailable() noexcept
{
#if NOTEWEFT_SHA1_HAS_X86_EXTENSIONS
    // A function-local static, so the CPU is queried once, on the first call, and later calls only
    // read the stored answer.
    static const bool available = detail::shaExtensionsAvailable();
    return available;
#else
    return false;
#endif
}

CompressFunction compressFunctionFor(Compression compression) noexcept
{
#if NOTEWEFT_SHA1_HAS_X86_EXTENSIONS
    if (compression == Compression::shaExtensions && extensionsAvailable())
        return &detail::compressWithShaExtensions;
#endif
    // Asking for the extensions where they are unavailable gives null, so useCompression refuses
    // that request, while asking for portable always succeeds.
    return compression == Compression::portable ? &detail::compressPortable : nullptr;
}

CompressFunction bestCompressFunction() noexcept
{
    const auto extensions = compressFunctionFor(Compression::shaExtensions);
    return extensions != nullptr ? extensions : &detail::compressPortable;
}

void chooseThenCompress(const Words& in, const BlockWords& block, Words& out) noexcept;

// Starts as a stand-in that makes the choice, so a hash that runs before this file's
// initialisers (from another file's static initialiser) still finds a valid function.
std::atomic<CompressFunction> activeCompress{&chooseThenCompress};

void chooseOnce() noexcept
{
    CompressFunction expected = &chooseThenCompress;
    activeCompress.compare_exchange_strong(expected, bestCompressFunction(), std::memory_order_relaxed);
}

void chooseThenCompress(const Words& in, const BlockWords& block, Words& out) noexcept
{
    chooseOnce();
    activeCompress.load(std::memory_order_relaxed)(in, block, out);
}

// The CPU check runs when the program or module is loaded: CPUID is slow under a
// hypervisor, and the first hash is made on the audio thread.
[[maybe_unused]] const bool compressionChosenAtLoad = (chooseOnce(), true);

void compress(const Words& in, const BlockWords& block, Words& out) noexcept
{
    activeCompress.load(std::memory_order_relaxed)(in, block, out);
}

/** The streaming hasher's byte block as the compressions read it. */
void compressBytes(Words& state, const std::array<std::uint8_t, 64>& bytes) noexcept
{
    // Each group of eight buffer bytes becomes one word, the first byte the most significant, the
    // same layout the one-block callers write.
    BlockWords block;
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < 8; ++b)
            word = (word << 8) | bytes[8 * i + b];
        block[i] = word;
    }
    compress(state, block, state);
}
} // namespace

bool cpuHasShaExtensions() noexcept
{
    return extensionsAvailable();
}

Compression activeCompression() noexcept
{
    chooseOnce();
    // After chooseOnce the pointer holds one of the two compressions, so anything but the portable
    // one is the extensions.
    return activeCompress.load(std::memory_order_relaxed) == &detail::compressPortable
               ? Compression::portable
               : Compression::shaExtensions;
}

bool useCompression(Compression compression) noexcept
{
    const auto function = compressFunctionFor(compression);
    if (function == nullptr)
        return false;
    activeCompress.store(function, std::memory_order_relaxed);
    return true;
}

namespace
{
// The block must be zero after the message, and messageSize must be below 56 so the 0x80 byte
// stays out of word 7. For 35 bytes, 0x80 goes into word 4 shifted by 32, and word 7 holds 280.
void padOneBlock(BlockWords& block, std::size_t messageSize) noexcept
{
    // The zeros are in place; the 0x80 byte follows the message, the length in bits ends
    // the block.
    block[messageSize / 8] |= std::uint64_t(0x80) << (56 - 8 * (messageSize % 8));
    block[7] = std::uint64_t(messageSize) * 8;
}
} // namespace

Words digestOfOneBlock(BlockWords& block, std::size_t messageSize) noexcept
{
    padOneBlock(block, messageSize);
    Words digest;
    compress(initialWords, block, digest);
    return digest;
}

void digestsOfOneBlocks(BlockWords* blocks, const std::size_t* messageSizes, Words* digests,
                        int count) noexcept
{
    for (int i = 0; i < count; ++i)
        padOneBlock(blocks[i], messageSizes[i]);

    // Loaded once, so the whole batch uses one compression even if useCompression runs meanwhile.
    const auto function = activeCompress.load(std::memory_order_relaxed);
#if NOTEWEFT_SHA1_HAS_X86_EXTENSIONS
    // Larger batches fall through to compressing the blocks one at a time.
    if (function == &detail::compressWithShaExtensions && count <= maxMessagesSideBySide)
        return detail::compressSideBySideWithShaExtensions(initialWords, blocks, digests, count);
#endif
    for (int i = 0; i < count; ++i)
        function(initialWords, blocks[i], digests[i]);
}

SHA1::SHA1() noexcept : state(initialWords) {}

void SHA1::update(std::uint8_t byte) noexcept
{
    block[blockFill++] = byte;
    ++messageBytes;
    // A full buffer is compressed at once, so blockFill is always below 64 between calls.
    if (blockFill == block.size())
    {
        compressBytes(state, block);
        blockFill = 0;
    }
}

void SHA1::update(const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    messageBytes += size;
    while (size > 0)
    {
        // With blockFill 60 and 10 bytes given, 4 bytes complete the block and are compressed,
        // then 6 start the next.
        const auto taken = std::min(size, block.size() - blockFill);
        std::memcpy(block.data() + blockFill, bytes, taken);
        blockFill += taken;
        bytes += taken;
        size -= taken;
        if (blockFill == block.size())
        {
            compressBytes(state, block);
            blockFill = 0;
        }
    }
}

SHA1::Words SHA1::finish() noexcept
{
    const std::uint64_t messageBits = messageBytes * 8u;

    block[blockFill++] = 0x80;
    // Past 56 filled bytes the 8-byte length no longer fits, so the padding spills into one more
    // block.
    if (blockFill > 56)
    {
        std::memset(block.data() + blockFill, 0, block.size() - blockFill);
        compressBytes(state, block);
        blockFill = 0;
    }
    std::memset(block.data() + blockFill, 0, 56 - blockFill);
    // The bit count is stored most significant byte first in the last eight bytes.
    for (std::size_t i = 0; i < 8; ++i)
        block[56 + i] = static_cast<std::uint8_t>(messageBits >> (56 - 8 * i));
    compressBytes(state, block);
    blockFill = 0;
    return state;
}

SHA1::Digest SHA1::toBytes(const Words& words) noexcept
{
    Digest digest{};
    // Each of the five words gives four bytes, most significant first, making the 20-byte digest.
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            digest[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * b));
    return digest;
}
} // namespace sha1
