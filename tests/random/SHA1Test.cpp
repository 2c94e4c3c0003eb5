/*
 * Checks sha1::SHA1 against standard example digests and against sha1sum digests of generated text
 * at lengths around the 64-byte block boundaries, then checks that splitting the input between one
 * bulk update and single-byte updates leaves the digest unchanged. digestOf hashes a whole string
 * in one update call, and hex writes each digest byte as two lower-case digits.
 */
#include "random/SHA1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string hex(const sha1::SHA1::Digest& digest)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (auto byte : digest)
    {
        // High nibble first, so byte 0xa9 becomes "a9".
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

std::string digestOf(const std::string& message)
{
    sha1::SHA1 hasher;
    hasher.update(message.data(), message.size());
    return hex(sha1::SHA1::toBytes(hasher.finish()));
}

// Printable text of the given length; also the input given to sha1sum for the table below.
std::string pattern(int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(33 + (i * 7) % 90);
    return text;
}
} // namespace

TEST(SHA1, MatchesTheFipsExamples)
{
    EXPECT_EQ(digestOf(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(digestOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(
        digestOf("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
                 "lmnopqrsmnopqrstnopqrstu"),
        "a49b2446a02c645bf419f995b67091253a04a259");
    // A million bytes runs the compression over more than fifteen thousand blocks.
    EXPECT_EQ(digestOf(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(SHA1, MatchesSha1sumAroundTheBlockBoundaries)
{
    // Expected digests from `sha1sum` over the same bytes. 55/56 and 119/120 bytes are where
    // the length no longer fits into the last block.
    const std::vector<std::pair<int, const char*>> cases{
        {55, "b3262bbe622e034f552695264a99de5c5b25ce78"},  {56, "b24cd6d787fcf40d8de180f7c9c6b4fb88d02ec9"},
        {63, "022d0cddba001c846a2a52880a5f7bd6316b8160"},  {64, "f88d9f1489472cf7b8830b297e0d8052857b09d0"},
        {65, "b75f6841738336f454cd7e0978c7ecb0f30c8970"},  {119, "ec09b6f66358b6f05f22d8fef77e03152716a930"},
        {120, "b0196a73c0479f0e3d3b7a4091857719953fa22f"}, {128, "291689155f622786a7cb342041457f31a1a8c8c7"},
    };
    for (const auto& [length, expected] : cases)
        EXPECT_EQ(digestOf(pattern(length)), expected) << "length " << length;

    // Three passes over all 256 byte values, so bytes above 127 pass through char and must still
    // hash as unsigned values.
    std::string allBytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int byte = 0; byte < 256; ++byte)
            allBytes += static_cast<char>(byte);
    EXPECT_EQ(digestOf(allBytes), "ac2a264c8ec1f4232a40854e8239bc3a697ab1d2");
}

TEST(SHA1, GivesTheSameDigestHoweverTheInputIsSplit)
{
    const auto message = pattern(150);
    const auto whole = digestOf(message);
    // Splits at 0 and 150 put the whole message into one path; the others fall just before, on and
    // after block ends.
    for (std::size_t split : {0u, 1u, 55u, 63u, 64u, 65u, 128u, 150u})
    {
        sha1::SHA1 hasher;
        hasher.update(message.data(), split);
        for (std::size_t i = split; i < message.size(); ++i)
            hasher.update(static_cast<std::uint8_t>(message[i]));
        EXPECT_EQ(hex(sha1::SHA1::toBytes(hasher.finish())), whole) << "split at " << split;
    }
}
