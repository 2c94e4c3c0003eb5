/*
 * Checks sha1::SHA1, and the one-block function sha1::digestOfOneBlock, under each compression
 * against standard examples and against sha1sumOfPattern, which holds a sha1sum digest for each
 * pattern length from 0 to 200. oneBlockDigestOf packs a message big-endian into the 64-bit words
 * of a BlockWords, eight bytes a word, and passes its length with it. The CompressionSwitchingTest
 * cases then compare both compressions directly over random one-block messages and check that
 * start-up picks the extensions exactly where the CPU reports them.
 */
#include "CompressionTest.h"
#include "PatternDigests.h"
#include "random/SHA1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace noteweft
{

namespace
{
std::string hex(const sha1::Words& words)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    // The words are turned into digest bytes first, so the text reads in the same byte order as
    // sha1sum prints.
    for (auto byte : sha1::SHA1::toBytes(words))
    {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

std::string digestOf(const std::string& message)
{
    sha1::SHA1 hasher;
    hasher.update(message.data(), message.size());
    return hex(hasher.finish());
}

/** Through the one-block path. */
std::string oneBlockDigestOf(const std::string& message)
{
    sha1::BlockWords block{};
    for (std::size_t i = 0; i < message.size(); ++i)
        block[i / 8] |= std::uint64_t(static_cast<std::uint8_t>(message[i])) << (56 - 8 * (i % 8));
    // The block starts zeroed, so every byte past the message stays zero.
    return hex(sha1::digestOfOneBlock(block, message.size()));
}

// The bytes that PatternDigests.h holds the sha1sum digests of.
std::string pattern(int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(33 + (i * 7) % 90);
    return text;
}

using SHA1OfEachCompression = CompressionTest;
} // namespace

TEST_P(SHA1OfEachCompression, MatchesTheFipsExamples)
{
    EXPECT_EQ(digestOf(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(digestOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The same message, this time through the one-block path.
    EXPECT_EQ(oneBlockDigestOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(
        digestOf("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
                 "lmnopqrsmnopqrstnopqrstu"),
        "a49b2446a02c645bf419f995b67091253a04a259");
    EXPECT_EQ(digestOf(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST_P(SHA1OfEachCompression, MatchesSha1sumForEveryLengthUpTo200)
{
    // Covers both places where the length stops fitting the last block (56 and 120 bytes).
    static_assert(std::size(sha1sumOfPattern) == 201);
    // The lengths run through both places where the length stops fitting the last block and past
    // the one-block limit.
    for (int length = 0; length <= 200; ++length)
    {
        const auto message = pattern(length);
        EXPECT_EQ(digestOf(message), sha1sumOfPattern[length]) << "length " << length;
        // Only messages of at most sha1::maxOneBlockMessage bytes also go through the one-block
        // path.
        if (length <= int(sha1::maxOneBlockMessage))
        {
            EXPECT_EQ(oneBlockDigestOf(message), sha1sumOfPattern[length]) << "one block, length " << length;
        }
    }

    std::string allBytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int byte = 0; byte < 256; ++byte)
            allBytes += static_cast<char>(byte);
    EXPECT_EQ(digestOf(allBytes), "ac2a264c8ec1f4232a40854e8239bc3a697ab1d2");
}

TEST_P(SHA1OfEachCompression, GivesTheSameDigestHoweverTheInputIsSplit)
{
    const auto message = pattern(150);
    for (std::size_t split : {0u, 1u, 55u, 63u, 64u, 65u, 128u, 150u})
    {
        sha1::SHA1 hasher;
        hasher.update(message.data(), split);
        for (std::size_t i = split; i < message.size(); ++i)
            hasher.update(static_cast<std::uint8_t>(message[i]));
        // Each split must give sha1sum's digest of the 150-byte pattern.
        EXPECT_EQ(hex(hasher.finish()), sha1sumOfPattern[150]) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Compression, SHA1OfEachCompression, bothCompressions, compressionName);

TEST_F(CompressionSwitchingTest, BothCompressionsAgreeOverAMillionRandomOneBlockMessages)
{
    if (!sha1::cpuHasShaExtensions())
        GTEST_SKIP() << noShaExtensionsMessage;

    // A fixed seed, so a failing message can be found again from its number.
    std::mt19937_64 random(20240615);
    for (int n = 0; n < 1000000; ++n)
    {
        // Lengths from zero up to the one-block limit, both ends included.
        const auto length = static_cast<std::size_t>(random() % (sha1::maxOneBlockMessage + 1));
        sha1::BlockWords message{};
        for (std::size_t i = 0; i < length; ++i)
            message[i / 8] |= (random() & 0xff) << (56 - 8 * (i % 8));

        // block is copied from message before each call, so both compressions start from the same
        // words even if a call changes the ones it was given.
        auto block = message;
        sha1::useCompression(sha1::Compression::portable);
        const auto portable = sha1::digestOfOneBlock(block, length);
        block = message;
        sha1::useCompression(sha1::Compression::shaExtensions);
        const auto extensions = sha1::digestOfOneBlock(block, length);
        // On a mismatch the message gives the message's number, its length and both digests in
        // hex.
        ASSERT_TRUE(portable == extensions)
            << "message " << n << " of " << length << " bytes: " << hex(portable) << " portable, "
            << hex(extensions);
    }
}

TEST_F(CompressionSwitchingTest, StartUpChoosesTheExtensionsExactlyWhereTheCpuHasThem)
{
    // startUpChoice is read when the fixture is built, before this test switches anything.
    EXPECT_EQ(startUpChoice,
              sha1::cpuHasShaExtensions() ? sha1::Compression::shaExtensions : sha1::Compression::portable);
    // The portable compression is accepted on every CPU.
    EXPECT_TRUE(sha1::useCompression(sha1::Compression::portable));
    EXPECT_EQ(sha1::activeCompression(), sha1::Compression::portable);

#if defined(__linux__) && defined(__x86_64__)
    // The kernel's own reading of the CPU flags.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    bool kernelSaysSha = false;
    // Only the first line that starts with "flags" is read.
    while (std::getline(cpuinfo, line))
        if (line.rfind("flags", 0) == 0)
        {
            // The appended space lets " sha_ni " match even when sha_ni is the last flag on the
            // line.
            kernelSaysSha = (line + " ").find(" sha_ni ") != std::string::npos;
            break;
        }
    EXPECT_EQ(sha1::cpuHasShaExtensions(), kernelSaysSha);
#endif
}
} // namespace noteweft
