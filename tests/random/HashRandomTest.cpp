/*
 * Checks that hashRandom seeds a juce::Random from the SHA-1 of the text name, colon, key in
 * hexadecimal, colon, step as a default std::ostringstream writes it. streamText builds that text
 * on its own, and seedFromText hashes it and packs the first eight digest bytes little-endian into
 * a seed. Each test then compares twenty draws of hashRandom with a generator seeded that way.
 * hashtext::formatSuffix, which writes everything after the name, is also checked directly, down
 * to NaN, infinities and a null name.
 */
#include "random/HashRandom.h"
#include "random/SHA1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace
{
// Zero, small positives, negatives and both int64 limits give the hexadecimal key at its shortest
// and longest; a negative key is written as its two's-complement bits, so -1 becomes sixteen f
// digits.
const std::int64_t keys[] = {0,
                             1,
                             255,
                             -1,
                             -2,
                             0x0123456789abcdefLL,
                             std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max()};

// Steps on both sides of 10^6, where six significant digits stop being enough: 999999 is written
// whole, while 1e6 and 1000004 both come out as 1e+06.
const double steps[] = {0.0,  1.0,     17.0,      -3.0, 999999.0, -999999.0,     1e6,
                        -1e6, 1000004, 1234567.0, 1e15, -1e300,   123456789012.0};

std::string streamText(const char* name, std::int64_t key, double step)
{
    std::ostringstream out;
    // std::hex stays set but only changes integers, so the step after it is still written in
    // default floating form.
    out << name << ':' << std::hex << key << ':' << step;
    return out.str();
}

std::int64_t seedFromText(const std::string& text)
{
    sha1::SHA1 hasher;
    hasher.update(text.data(), text.size());
    const auto digest = sha1::SHA1::toBytes(hasher.finish());
    // Digest byte i fills bits 8i to 8i+7, so a digest starting 0xab, 0x67 gives a seed whose low
    // sixteen bits are 0x67ab.
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i)
        seed |= std::uint64_t(digest[static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<std::int64_t>(seed);
}

void expectSameDraws(juce::Random a, juce::Random b)
{
    // ASSERT_EQ returns from this helper at the first differing draw, and the message names which
    // draw it was.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(a.nextInt(), b.nextInt()) << "draw " << i;
}
} // namespace

TEST(HashRandom, TextIsWhatADefaultStringStreamWrites)
{
    for (auto key : keys)
        for (auto step : steps)
        {
            // The string is taken from the returned length, so nothing here relies on a terminator
            // in the buffer.
            char buffer[hashtext::suffixCapacity];
            const int length = hashtext::formatSuffix(buffer, key, step);
            EXPECT_EQ("Gate" + std::string(buffer, static_cast<std::size_t>(length)),
                      streamText("Gate", key, step));
        }
}

TEST(HashRandom, TextCoversTheWrittenExamples)
{
    // 1000004 rounds to six significant digits and so gives the same text as 1e6.
    const std::pair<std::int64_t, double> cases[] = {
        {255, 12}, {-1, 0}, {0, 1e6}, {0, 1000004}, {0, 1234567}};
    const char* expected[] = {":ff:12", ":ffffffffffffffff:0", ":0:1e+06", ":0:1e+06", ":0:1.23457e+06"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        char buffer[hashtext::suffixCapacity];
        const int length = hashtext::formatSuffix(buffer, cases[i].first, cases[i].second);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), expected[i]);
    }
}

TEST(HashRandom, SeedsFromTheFirstEightDigestBytesLittleEndian)
{
    // Seeds worked out with sha1sum over the text: digest bytes 0..7 read little-endian.
    struct Case
    {
        const char* name;
        std::int64_t key;
        double step;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {"Gate", 255, 12, 0x7a1086963bf267abull},
        {"Humanize", -1, -3, 0x37c8a0093c02a85full},
        {"Probability", 0, 1e6, 0xeffa685eba9110bdull},
        {"Note", std::numeric_limits<std::int64_t>::max(), 1234567, 0xe5961953ea32cc45ull},
        {"Velocity", std::numeric_limits<std::int64_t>::min(), 0, 0x2b7ac76bd4d25ad1ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The unsigned seed is converted to juce::int64 so the generator is given the same 64
        // bits.
        expectSameDraws(hashRandom(c.name, c.key, c.step), juce::Random(static_cast<juce::int64>(c.seed)));
    }
}

TEST(HashRandom, MatchesTheStreamTextForEveryNameKeyAndStep)
{
    // Five names, eight keys and thirteen steps: 520 combinations, each compared over twenty
    // draws.
    for (const char* name : {"Humanize", "Probability", "Velocity", "Gate", "Note"})
        for (auto key : keys)
            for (auto step : steps)
                expectSameDraws(hashRandom(name, key, step),
                                juce::Random(seedFromText(streamText(name, key, step))));
}

TEST(HashRandom, NamesAndNeighbouringStepsGiveUnrelatedDraws)
{
    const int key = 42;
    // Each pair differs in one input only (name, step, then key), and one draw is enough to tell
    // them apart.
    EXPECT_NE(hashRandom("Gate", key, 5).nextInt(), hashRandom("Velocity", key, 5).nextInt());
    EXPECT_NE(hashRandom("Gate", key, 5).nextInt(), hashRandom("Gate", key, 6).nextInt());
    EXPECT_NE(hashRandom("Gate", key, 5).nextInt(), hashRandom("Gate", key + 1, 5).nextInt());
}

TEST(HashRandom, OddStepsGiveAFixedSourceWithoutFailing)
{
    // NaN of both signs, both infinities, the largest finite values, the smallest denormal and
    // negative zero; each must hash the same twice and be written as the stream writes it.
    const double odd[] = {
        std::numeric_limits<double>::quiet_NaN(),  -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),   -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), -0.0};
    for (double step : odd)
    {
        expectSameDraws(hashRandom("Gate", -7, step), hashRandom("Gate", -7, step));
        char buffer[hashtext::suffixCapacity];
        const int length = hashtext::formatSuffix(buffer, -7, step);
        EXPECT_LE(length, hashtext::suffixCapacity);
        EXPECT_EQ("Gate" + std::string(buffer, static_cast<std::size_t>(length)),
                  streamText("Gate", -7, step));
    }
    // A null name draws exactly what the empty name draws.
    expectSameDraws(hashRandom(nullptr, 1, 2), hashRandom("", 1, 2));
}
