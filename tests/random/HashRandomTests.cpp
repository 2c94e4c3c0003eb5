/*
 * Checks hashRandom and the batch hashRandomSeeds against a seed worked out independently:
 * expectedText builds name, colon, hexadecimal key, colon, step; seedFromText hashes it one byte
 * per update and reads the first eight digest bytes little-endian. The step text is what a default
 * stream writes, except that whole steps from 10^6 up to below 2^53 keep every digit, so
 * neighbouring large steps hash different texts. The parametrised tests run once under each SHA-1
 * compression through CompressionTest, and two sweeps cover every integer step in plus or minus
 * 10^6, one of them comparing both compressions directly.
 */
#include "CompressionTest.h"
#include "random/HashRandom.h"
#include "random/SHA1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>
#include <string>

namespace noteweft
{

namespace
{
const std::int64_t keys[] = {0,
                             1,
                             255,
                             -1,
                             -2,
                             0x0123456789abcdefLL,
                             std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max()};

// From 2^53 on a double no longer holds every integer, so whole steps there fall back to the
// default form: 2^53 itself is written 9.0072e+15.
constexpr double twoToThe53 = 9007199254740992.0;

// Beyond the integer cases, 2^53 and its neighbours, 1e16 and steps with fractions, which keep the
// default form: 1234567.5 is written 1.23457e+06.
const double steps[] = {0.0,
                        1.0,
                        17.0,
                        -3.0,
                        999999.0,
                        -999999.0,
                        1e6,
                        -1e6,
                        1000004,
                        1234567.0,
                        -9876543.0,
                        1e15,
                        123456789012.0,
                        twoToThe53 - 1,
                        -(twoToThe53 - 1),
                        twoToThe53,
                        1e16,
                        -1e300,
                        0.5,
                        -2.25,
                        1234567.5};

/** The text as a default string stream writes it, except that a whole step of seven to
    sixteen digits (below 2^53) is written with all its digits. */
std::string expectedText(const char* name, std::int64_t key, double step)
{
    std::ostringstream out;
    out << name << ':' << std::hex << key << ':';
    const double magnitude = std::fabs(step);
    // Example: 1000004 is whole and at least 10^6, so fixed with no decimals writes 1000004;
    // 999999 already fits six digits; a NaN fails every comparison and keeps the default form.
    if (magnitude >= 1e6 && magnitude < twoToThe53 && step == std::floor(step))
        out << std::fixed << std::setprecision(0);
    out << step;
    return out.str();
}

std::string suffix(std::int64_t key, double step)
{
    char buffer[hashtext::suffixCapacity];
    const int length = hashtext::formatSuffix(buffer, key, step);
    // Every suffix made through here is also checked against hashtext::maxSuffixLength.
    EXPECT_LE(length, hashtext::maxSuffixLength);
    return std::string(buffer, static_cast<std::size_t>(length));
}

/** The seed the straightforward way, byte by byte through the streaming hasher. */
std::int64_t seedFromText(const std::string& text)
{
    sha1::SHA1 hasher;
    // One byte per update call gives a reference that does not depend on how bulk input is cut
    // into blocks.
    for (char c : text)
        hasher.update(static_cast<std::uint8_t>(c));
    const auto digest = sha1::SHA1::toBytes(hasher.finish());
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i)
        seed |= std::uint64_t(digest[static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<std::int64_t>(seed);
}

void expectSameDraws(juce::Random a, juce::Random b)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(a.nextInt(), b.nextInt()) << "draw " << i;
}

/** The first two draws, which fix the generator's 48-bit state. */
std::int64_t firstDraws(juce::Random random)
{
    // Comparing the first 64 bits is enough to show two generators are in the same state.
    return random.nextInt64();
}

using HashRandomOfEachCompression = CompressionTest;
} // namespace

TEST(HashRandom, TextIsWhatADefaultStringStreamWritesExceptLongWholeSteps)
{
    // Eight keys by twenty-one steps; the message names the step that differs.
    for (auto key : keys)
        for (auto step : steps)
            EXPECT_EQ("Gate" + suffix(key, step), expectedText("Gate", key, step)) << "step " << step;
}

TEST(HashRandom, TextCoversTheWrittenExamples)
{
    // These include negative zero, written -0, and 2^53 minus one, the largest step that still
    // keeps all sixteen digits.
    const std::pair<std::int64_t, double> cases[] = {
        {255, 12},    {-1, 0},      {0, 999999},         {0, -999999},    {0, 1e6},       {0, -1e6},
        {0, 1000004}, {0, 1234567}, {0, twoToThe53 - 1}, {0, twoToThe53}, {0, 1234567.5}, {0, -0.0}};
    const char* expected[] = {":ff:12",        ":ffffffffffffffff:0", ":0:999999",
                              ":0:-999999",    ":0:1000000",          ":0:-1000000",
                              ":0:1000004",    ":0:1234567",          ":0:9007199254740991",
                              ":0:9.0072e+15", ":0:1.23457e+06",      ":0:-0"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(suffix(cases[i].first, cases[i].second), expected[i]);
}

TEST(HashRandom, StepsFromOneMillionOnHashTextsOfTheirOwn)
{
    std::set<std::string> texts;
    std::set<std::int64_t> draws;
    // Ten consecutive whole steps from one million: each must have a text of its own and, through
    // it, first draws of its own.
    for (double step = 1e6; step < 1e6 + 10; ++step)
    {
        texts.insert(suffix(42, step));
        draws.insert(firstDraws(hashRandom("Probability", 42, step)));
    }
    // Both sets would hold fewer than ten entries if any two steps shared a text or a seed.
    EXPECT_EQ(texts.size(), 10u);
    EXPECT_EQ(draws.size(), 10u);
}

TEST_P(HashRandomOfEachCompression, SeedsFromTheFirstEightDigestBytesLittleEndian)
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
        {"Velocity", std::numeric_limits<std::int64_t>::min(), 0, 0x2b7ac76bd4d25ad1ull},
        {"Gate", 255, 999999, 0x5c8303b708282e0eull},
        {"Humanize", -1, -999999, 0x624347a7b40a327bull},
        // From one million on, every digit is in the text.
        {"Probability", 0, 1e6, 0x09689a00554c5713ull},
        {"Note", std::numeric_limits<std::int64_t>::max(), 1234567, 0x79e62a2658a0e5d9ull},
        {"Velocity", std::numeric_limits<std::int64_t>::min(), -(twoToThe53 - 1), 0x2ce3f70bcd4f6fc1ull},
    };
    for (const auto& c : cases)
    {
        // The trace shows the exact text that was hashed.
        SCOPED_TRACE(expectedText(c.name, c.key, c.step));
        expectSameDraws(hashRandom(c.name, c.key, c.step), juce::Random(static_cast<juce::int64>(c.seed)));
    }
}

TEST_P(HashRandomOfEachCompression, MatchesTheTextHashedByteByByteForEveryNameKeyAndStep)
{
    // The empty name gives the shortest texts; the long name is 63 characters on its own, more
    // than the 55 bytes SHA-1 padding leaves in one 64-byte block.
    for (const char* name : {"Humanize", "Probability", "Velocity", "Gate", "Note", "",
                             "A name long enough that the text no longer fits one SHA-1 block"})
        for (auto key : keys)
            for (auto step : steps)
            {
                SCOPED_TRACE(expectedText(name, key, step));
                expectSameDraws(hashRandom(name, key, step),
                                juce::Random(seedFromText(expectedText(name, key, step))));
            }
}

TEST_P(HashRandomOfEachCompression, SeedsHashedSideBySideDrawWhatEachNameDrawsAlone)
{
    // Every batch size from none to more than run side by side, with names of every length
    // (so the texts end at every place in their words), an empty and a null name, and a name
    // too long for one block among them.
    const char* const names[] = {"Humanize",
                                 "Probability",
                                 "Velocity",
                                 "Gate",
                                 "Note",
                                 "",
                                 nullptr,
                                 "N",
                                 "A name long enough that the text no longer fits one SHA-1 block",
                                 "Fourteen chars",
                                 "Seventeen letters"};
    constexpr int nameCount = int(std::size(names));
    // Eight keys, twenty-one steps and every batch size from 0 to 11.
    for (auto key : keys)
        for (auto step : steps)
            for (int count = 0; count <= nameCount; ++count)
            {
                std::int64_t seeds[nameCount];
                std::string_view views[nameCount];
                // A batch of count takes the last count names; with 3 it is the long name,
                // "Fourteen chars" and "Seventeen letters". A null name leaves its view
                // default-constructed, which is empty.
                for (int i = 0; i < count; ++i)
                    if (const char* name = names[nameCount - count + i])
                        views[i] = name;
                // seeds[i] must come out as the seed of views[i] for each i below count; with
                // count 0 nothing is read or written.
                hashRandomSeeds(views, count, key, step, seeds);
                for (int i = 0; i < count; ++i)
                {
                    const char* name = names[nameCount - count + i];
                    // expectedText streams the name, so a null one is traced as the empty name it
                    // draws like.
                    SCOPED_TRACE(expectedText(name != nullptr ? name : "", key, step));
                    // Each seed from the batch must give the same first draws as hashRandom given
                    // that name on its own.
                    ASSERT_EQ(firstDraws(juce::Random(seeds[i])), firstDraws(hashRandom(name, key, step)))
                        << "name " << i << " of " << count;
                }
            }
}

// Runs each TEST_P above with the portable and the SHA-extension compression, named Portable and
// ShaExtensions.
INSTANTIATE_TEST_SUITE_P(Compression, HashRandomOfEachCompression, bothCompressions, compressionName);

// The sweeps cycle through these keys so each one meets about a third of the steps.
const std::int64_t sweepKeys[] = {0, -1, 0x5eed1234abcdLL};

TEST(HashRandom, StepsOfUpToSevenDigitsAreWrittenAndHashedAsTheirDigits)
{
    // For every step from -10^6 to 10^6: its text is its integer digits, and the one-block
    // path gives the draws of that text hashed byte by byte.
    for (int step = -1000000; step <= 1000000; ++step)
    {
        // std::to_string of the integer is the plain digits, -1000000 at the low end, which the
        // suffix must match exactly.
        ASSERT_EQ(suffix(0, step), ":0:" + std::to_string(step));
        // step + 1000000 runs from 0 to 2000000, and its remainder by three picks the key.
        const auto key = sweepKeys[std::size_t(step + 1000000) % std::size(sweepKeys)];
        ASSERT_EQ(firstDraws(hashRandom("Velocity", key, step)),
                  firstDraws(juce::Random(seedFromText("Velocity" + suffix(key, step)))))
            << "step " << step;
    }
}

TEST_F(CompressionSwitchingTest, BothCompressionsDrawTheSameForStepsOfUpToSevenDigits)
{
    // Without the extensions useCompression would refuse them and both runs would use the portable
    // code, so there would be nothing to compare.
    if (!sha1::cpuHasShaExtensions())
        GTEST_SKIP() << noShaExtensionsMessage;

    for (const auto key : sweepKeys)
        for (int step = -1000000; step <= 1000000; ++step)
        {
            // The compression is switched for every step; the fixture's TearDown puts the start-up
            // choice back afterwards.
            sha1::useCompression(sha1::Compression::portable);
            const auto portable = firstDraws(hashRandom("Probability", key, step));
            sha1::useCompression(sha1::Compression::shaExtensions);
            const auto extensions = firstDraws(hashRandom("Probability", key, step));
            ASSERT_EQ(portable, extensions) << "key " << key << ", step " << step;
        }
}

TEST(HashRandom, NamesAndNeighbouringStepsGiveUnrelatedDraws)
{
    const int key = 42;
    // Each pair differs in one input only: the name, the step, then the key.
    EXPECT_NE(hashRandom("Gate", key, 5).nextInt(), hashRandom("Velocity", key, 5).nextInt());
    EXPECT_NE(hashRandom("Gate", key, 5).nextInt(), hashRandom("Gate", key, 6).nextInt());
    EXPECT_NE(hashRandom("Gate", key, 5).nextInt(), hashRandom("Gate", key + 1, 5).nextInt());
}

TEST(HashRandom, OddStepsGiveAFixedSourceWithoutFailing)
{
    const double odd[] = {
        std::numeric_limits<double>::quiet_NaN(),  -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),   -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), -0.0};
    for (double step : odd)
    {
        // Each odd step must draw the same twice, be written as expectedText writes it, and draw
        // what that text draws when hashed byte by byte.
        expectSameDraws(hashRandom("Gate", -7, step), hashRandom("Gate", -7, step));
        EXPECT_EQ("Gate" + suffix(-7, step), expectedText("Gate", -7, step));
        expectSameDraws(hashRandom("Gate", -7, step),
                        juce::Random(seedFromText(expectedText("Gate", -7, step))));
    }
    // A null name draws exactly what the empty name draws.
    expectSameDraws(hashRandom(nullptr, 1, 2), hashRandom("", 1, 2));
}
} // namespace noteweft
