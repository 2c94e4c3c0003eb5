#include "random/HashRandom.h"

#include "random/SHA1.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace noteweft
{

// The text is built straight into the 64-bit words that the SHA-1 compression reads, the
// first byte in the most significant byte of the first word, and every word is stored
// whole. Bytes stored one by one and then read as wider words would have to wait until
// the stores reach the cache; whole words are taken from the store buffer, and the hash
// can begin while the previous one is still running.

namespace hashtext
{
namespace
{
// Below 2^53 every whole number is held exactly and has at most 16 digits.
constexpr double wholeStepBound = 9007199254740992.0;

constexpr std::uint64_t asciiZeros = 0x3030303030303030ull;

std::uint64_t loadBigEndian64(const char* bytes) noexcept
{
    std::uint64_t word = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&word, bytes, sizeof word);
    word = __builtin_bswap64(word);
#else
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | static_cast<std::uint8_t>(bytes[i]);
#endif
    return word;
}

std::uint64_t loadBigEndian32(const char* bytes) noexcept
{
    std::uint64_t word = 0;
    for (int i = 0; i < 4; ++i)
        word = (word << 8) | static_cast<std::uint8_t>(bytes[i]);
    return word;
}

/** The `count` (1 to 7) bytes at `bytes` in the most significant bytes of a word, read
    without touching a byte past them: two overlapping 4-byte reads, or three single bytes. */
std::uint64_t loadShortBigEndian(const char* bytes, int count) noexcept
{
    if (count >= 4)
        return (loadBigEndian32(bytes) << 32) | (loadBigEndian32(bytes + count - 4) << (8 * (8 - count)));
    auto byteAt = [bytes](int i)
    { return std::uint64_t(static_cast<std::uint8_t>(bytes[i])) << (56 - 8 * i); };
    return byteAt(0) | byteAt(count / 2) | byteAt(count - 1);
}

/** Appends text to zeroed 64-bit words, storing whole words only. */
class WordWriter
{
public:
    explicit WordWriter(std::uint64_t* zeroedWords) noexcept : words(zeroedWords) {}

    /** Appends `count` (1 to 8) bytes held in the most significant bytes of `bytes`, whose
        other bytes are zero. */
    void append(std::uint64_t bytes, int count) noexcept
    {
        pending |= bytes >> (8 * filled);
        filled += count;
        if (filled >= 8)
        {
            words[written++] = pending;
            filled -= 8;
            pending = filled > 0 ? bytes << (8 * (count - filled)) : 0;
        }
    }

    void append(char c) noexcept { append(std::uint64_t(static_cast<std::uint8_t>(c)) << 56, 1); }

    void append(const char* text, std::size_t size) noexcept
    {
        for (; size >= 8; size -= 8, text += 8)
            append(loadBigEndian64(text), 8);
        if (size > 0)
            append(loadShortBigEndian(text, static_cast<int>(size)), static_cast<int>(size));
    }

    /** Stores the last, partly filled word; returns the text's length. */
    std::size_t finish() noexcept
    {
        if (filled > 0)
            words[written] = pending;
        return 8 * written + static_cast<std::size_t>(filled);
    }

private:
    std::uint64_t* words;
    std::uint64_t pending = 0;
    int filled = 0;
    std::size_t written = 0;
};

/** The number of zero bits above the highest set one; `bits` is not zero. */
int leadingZeroBits(std::uint64_t bits) noexcept
{
#if defined(__GNUC__)
    return __builtin_clzll(bits);
#else
    int zeros = 0;
    while ((bits >> (63 - zeros)) == 0)
        ++zeros;
    return zeros;
#endif
}

/** Eight 4-bit values to one byte each, in the same order (the most significant in the
    highest byte), without a loop. */
std::uint64_t spreadNibbles(std::uint32_t nibbles) noexcept
{
    std::uint64_t spread = nibbles;
    spread = (spread | (spread << 16)) & 0x0000ffff0000ffffull;
    spread = (spread | (spread << 8)) & 0x00ff00ff00ff00ffull;
    spread = (spread | (spread << 4)) & 0x0f0f0f0f0f0f0f0full;
    return spread;
}

/** Each byte 0..15 becomes its lowercase hex digit. */
std::uint64_t hexCharacters(std::uint64_t values) noexcept
{
    const std::uint64_t atLeastTen = ((values + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
    return values + asciiZeros + atLeastTen * ('a' - '0' - 10);
}

/** The first `count` (1 to 8) bytes of `bytes`, the others zeroed. */
std::uint64_t firstBytes(std::uint64_t bytes, int count) noexcept
{
    return count >= 8 ? bytes : bytes & ~(~std::uint64_t(0) >> (8 * count));
}

/** The key's bit pattern in lowercase hex without leading zeros, as the stream's hex mode
    writes a signed number. */
void appendKey(WordWriter& out, std::int64_t key) noexcept
{
    const auto bits = static_cast<std::uint64_t>(key);
    const int digits = bits == 0 ? 1 : 16 - leadingZeroBits(bits) / 4;
    const auto leftAligned = bits << (4 * (16 - digits));
    const auto first = hexCharacters(spreadNibbles(static_cast<std::uint32_t>(leftAligned >> 32)));
    out.append(firstBytes(first, digits), digits < 8 ? digits : 8);
    if (digits > 8)
        out.append(
            firstBytes(hexCharacters(spreadNibbles(static_cast<std::uint32_t>(leftAligned))), digits - 8),
            digits - 8);
}

/** The eight decimal digits of a number below 10^8 as byte values 0..9, the first digit in
    the most significant byte. It is split into 4 + 4 digits in two 32-bit lanes, those into
    2 + 2 in 16-bit lanes and those into single digits in bytes, all lanes at once; the
    divisions by 100 and 10 are multiplications that are exact for these ranges. */
std::uint64_t decimalDigitBytes(std::uint32_t value) noexcept
{
    std::uint64_t lanes = (std::uint64_t(value / 10000) << 32) | (value % 10000);
    const std::uint64_t hundreds = ((lanes * 5243) >> 19) & 0x0000007f0000007full;
    lanes = (lanes - hundreds * 100) | (hundreds << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000f000f000f000full;
    return (lanes - tens * 10) | (tens << 8);
}

/** A number below 10^8 without leading zeros. */
void appendNumber(WordWriter& out, std::uint32_t value) noexcept
{
    const auto digitBytes = decimalDigitBytes(value);
    const int digits = value == 0 ? 1 : 8 - leadingZeroBits(digitBytes) / 8;
    out.append((digitBytes + asciiZeros) << (8 * (8 - digits)), digits);
}

/** A whole number below wholeStepBound in magnitude with all its digits, and a minus sign
    for any negative one (so -0.0 gives "-0", as the stream writes it). */
void appendWholeStep(WordWriter& out, double step) noexcept
{
    if (std::signbit(step))
        out.append('-');
    const auto magnitude = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::fabs(step)));
    constexpr std::uint64_t tenToThe8 = 100000000;
    if (magnitude < tenToThe8)
        return appendNumber(out, static_cast<std::uint32_t>(magnitude));
    appendNumber(out, static_cast<std::uint32_t>(magnitude / tenToThe8));
    out.append(decimalDigitBytes(static_cast<std::uint32_t>(magnitude % tenToThe8)) + asciiZeros, 8);
}

/** The hashed text, the name followed by ":", the key, ":" and the step, into zeroed words
    with room for it; returns its length. */
std::size_t writeText(std::uint64_t* zeroedWords, const char* name, std::size_t nameLength, std::int64_t key,
                      double step) noexcept
{
    WordWriter out(zeroedWords);
    out.append(name, nameLength);
    out.append(':');
    appendKey(out, key);
    out.append(':');

    // A whole step (what the engine always passes) is written with its digits: up to six
    // digits that is what "%.6g" writes, and from seven on all digits keep neighbouring
    // steps apart. Anything else (fractions, 2^53 and beyond, NaN, infinities) is written
    // like printf("%.6g"), independent of the locale, without allocating.
    const double magnitude = std::fabs(step);
    if (magnitude < wholeStepBound && static_cast<double>(static_cast<std::int64_t>(magnitude)) == magnitude)
    {
        appendWholeStep(out, step);
    }
    else
    {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, step, std::chars_format::general, 6);
        out.append(text, static_cast<std::size_t>(result.ptr - text));
    }
    return out.finish();
}

/** The name followed by a suffix that writeText wrote on its own (words zeroed after its
    end), into zeroed words with room for both; returns the length. */
std::size_t writeNameAndSuffix(std::uint64_t* zeroedWords, const char* name, std::size_t nameLength,
                               const std::uint64_t* suffixWords, std::size_t suffixLength) noexcept
{
    WordWriter out(zeroedWords);
    out.append(name, nameLength);
    for (; suffixLength >= 8; suffixLength -= 8)
        out.append(*suffixWords++, 8);
    if (suffixLength > 0)
        out.append(*suffixWords, static_cast<int>(suffixLength));
    return out.finish();
}
} // namespace

int formatSuffix(char (&buffer)[suffixCapacity], std::int64_t key, double step) noexcept
{
    static_assert(suffixCapacity >= maxSuffixLength && suffixCapacity % 8 == 0);
    std::uint64_t words[suffixCapacity / 8] = {};
    const auto length = writeText(words, nullptr, 0, key, step);
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(words[i / 8] >> (56 - 8 * (i % 8)));
    return static_cast<int>(length);
}
} // namespace hashtext

namespace
{
std::uint32_t reverseBytes(std::uint32_t word) noexcept
{
    return (word >> 24) | ((word >> 8) & 0xff00u) | ((word << 8) & 0xff0000u) | (word << 24);
}
} // namespace

namespace
{
/** The first eight digest bytes (each word most significant byte first) read little-endian. */
std::int64_t seedOf(const sha1::Words& words) noexcept
{
    return static_cast<std::int64_t>(std::uint64_t(reverseBytes(words[0])) |
                                     (std::uint64_t(reverseBytes(words[1])) << 32));
}

/** The digest of a text too long for one block, through the streaming hasher. */
sha1::Words digestOfLongText(const char* name, std::size_t nameLength, std::int64_t key, double step) noexcept
{
    char suffix[hashtext::suffixCapacity];
    const auto suffixLength = static_cast<std::size_t>(hashtext::formatSuffix(suffix, key, step));
    sha1::SHA1 hasher;
    hasher.update(name, nameLength);
    hasher.update(suffix, suffixLength);
    return hasher.finish();
}

bool fitsOneBlock(std::size_t nameLength) noexcept
{
    return nameLength + hashtext::maxSuffixLength <= sha1::maxOneBlockMessage;
}
} // namespace

juce::Random hashRandom(const char* name, std::int64_t key, double step) noexcept
{
    const auto nameLength = name != nullptr ? std::strlen(name) : 0;

    sha1::Words words;
    if (fitsOneBlock(nameLength))
    {
        // Every name in use is this short: the text goes straight into the one block there is.
        sha1::BlockWords block{};
        words = sha1::digestOfOneBlock(block, hashtext::writeText(block.data(), name, nameLength, key, step));
    }
    else
    {
        words = digestOfLongText(name, nameLength, key, step);
    }
    return juce::Random(seedOf(words));
}

void hashRandomSeeds(const std::string_view* names, int count, std::int64_t key, double step,
                     std::int64_t* seeds) noexcept
{
    // The part after the name is the same for every name: written once, then appended.
    std::uint64_t suffix[hashtext::suffixCapacity / 8] = {};
    const auto suffixLength = hashtext::writeText(suffix, nullptr, 0, key, step);

    constexpr int batchCapacity = sha1::maxMessagesSideBySide;
    sha1::BlockWords blocks[batchCapacity];
    std::size_t messageSizes[batchCapacity];
    int seedIndices[batchCapacity];
    sha1::Words digests[batchCapacity];

    int next = 0;
    while (next < count)
    {
        int batched = 0;
        for (; next < count && batched < batchCapacity; ++next)
        {
            const char* name = names[next].data();
            const auto nameLength = names[next].size();
            if (!fitsOneBlock(nameLength))
            {
                seeds[next] = seedOf(digestOfLongText(name, nameLength, key, step));
                continue;
            }
            blocks[batched] = {};
            messageSizes[batched] =
                hashtext::writeNameAndSuffix(blocks[batched].data(), name, nameLength, suffix, suffixLength);
            seedIndices[batched++] = next;
        }
        sha1::digestsOfOneBlocks(blocks, messageSizes, digests, batched);
        for (int i = 0; i < batched; ++i)
            seeds[seedIndices[i]] = seedOf(digests[i]);
    }
}
} // namespace noteweft
