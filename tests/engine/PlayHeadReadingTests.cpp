// What the step clock takes from a host's play head: values the step arithmetic cannot use
// count as missing, so a damaged host report falls back to the defaults instead of making
// the clock undefined.

#include "ScriptedPlayHead.h"
#include "engine/PlayHeadReading.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace noteweft
{

TEST(PlayHeadReading, KeepsOnlyWhatTheStepArithmeticCanUse)
{
    using testhost::TransportState;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr std::optional<double> missing;

    // A null play head and one that gives no answer both come back uninformed, so none of the
    // other fields are checked for them.
    EXPECT_FALSE(PlayHeadReading::of(nullptr).informed);
    testhost::ScriptedPlayHead silent{TransportState::noAnswer()};
    EXPECT_FALSE(PlayHeadReading::of(&silent).informed);

    // The first four fields are what the host reports. The last five are what the reading should
    // keep, with missing meaning that the field counts as absent.
    struct Case
    {
        const char* what;
        std::optional<double> bpm, ppq, barStart;
        juce::AudioPlayHead::TimeSignature signature;
        std::optional<double> tempo, position, barStartRead; // expected
        int numerator, denominator;
    };
    // Going by these rows, a tempo is kept only when it is finite and above 0, and a position or
    // bar start only when it is finite, negative included. A signature with a numerator or
    // denominator not above 0 gives 4/4 as a whole: 7/0 reads as 4/4, not 7/4.
    const Case cases[] = {
        {"all usable", 90.0, 7.5, 4.0, {6, 8}, 90.0, 7.5, 4.0, 6, 8},
        {"a negative position is a pre-roll", 120.0, -2.0, -4.0, {3, 4}, 120.0, -2.0, -4.0, 3, 4},
        {"no tempo", missing, 1.0, missing, {4, 4}, missing, 1.0, missing, 4, 4},
        {"tempo 0", 0.0, 1.0, missing, {4, 4}, missing, 1.0, missing, 4, 4},
        {"a negative tempo", -120.0, 1.0, missing, {4, 4}, missing, 1.0, missing, 4, 4},
        {"an endless tempo", infinity, 1.0, missing, {4, 4}, missing, 1.0, missing, 4, 4},
        {"a NaN tempo and position", nan, nan, nan, {4, 4}, missing, missing, missing, 4, 4},
        {"an endless position", 120.0, -infinity, infinity, {4, 4}, 120.0, missing, missing, 4, 4},
        {"a signature over 0", 120.0, 1.0, missing, {7, 0}, 120.0, 1.0, missing, 4, 4},
        {"no beats to the bar", 120.0, 1.0, missing, {0, 8}, 120.0, 1.0, missing, 4, 4},
        {"a negative signature", 120.0, 1.0, missing, {-3, 4}, 120.0, 1.0, missing, 4, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a stopped head and is set to playing, so it differs only in the
        // fields written below. Playing must read back true even when tempo or position are
        // dropped.
        testhost::ScriptedPlayHead head{TransportState::stopped()};
        head.state.isPlaying = true;
        head.state.bpm = c.bpm;
        head.state.ppqPosition = c.ppq;
        head.state.ppqPositionOfLastBarStart = c.barStart;
        head.state.timeSignature = c.signature;
        const auto reading = PlayHeadReading::of(&head);
        EXPECT_TRUE(reading.informed);
        EXPECT_TRUE(reading.isPlaying);
        // Comparing optionals compares presence as well as value, so a value kept where the row
        // expects missing fails here.
        EXPECT_EQ(reading.tempo, c.tempo);
        EXPECT_EQ(reading.position, c.position);
        EXPECT_EQ(reading.barStart, c.barStartRead);
        EXPECT_EQ(reading.numerator, c.numerator);
        EXPECT_EQ(reading.denominator, c.denominator);
    }
}
} // namespace noteweft
