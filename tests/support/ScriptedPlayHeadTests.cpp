/*
 * Checks the test host's play head on two points: it reports exactly the transport fields a test
 * sets, and `advance` moves the musical position only when playing from a finite position at a
 * finite tempo. Every `advance` call also moves the sample time.
 */
#include "ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <limits>

namespace noteweft
{

using testhost::ScriptedPlayHead;
using testhost::TransportState;

TEST(ScriptedPlayHead, ReportsWhatIsSetAndNothingElse)
{
    ScriptedPlayHead playHead{TransportState::playingAt(48000, 48000.0, 90.0, 6, 8)};
    playHead.state.ppqPositionOfLastBarStart = 0.0;
    auto position = playHead.getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_TRUE(position->getIsPlaying());
    EXPECT_EQ(position->getBpm().orFallback(0.0), 90.0);
    EXPECT_EQ(position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{}),
              (juce::AudioPlayHead::TimeSignature{6, 8}));
    // The expected 1.5 matches 48000 samples at 48 kHz and 90 BPM: one second, which is 90 / 60 =
    // 1.5 quarter notes.
    EXPECT_EQ(position->getPpqPosition().orFallback(0.0), 1.5);
    EXPECT_EQ(position->getPpqPositionOfLastBarStart().orFallback(-1.0), 0.0);
    EXPECT_EQ(position->getTimeInSamples().orFallback(-1), 0);

    // With every optional field cleared, a position is still reported, but each of its fields is
    // absent rather than zero.
    playHead.state.bpm.reset();
    playHead.state.timeSignature.reset();
    playHead.state.ppqPosition.reset();
    playHead.state.ppqPositionOfLastBarStart.reset();
    playHead.state.timeInSamples.reset();
    position = playHead.getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_FALSE(position->getBpm() || position->getTimeSignature() || position->getPpqPosition() ||
                 position->getPpqPositionOfLastBarStart() || position->getTimeInSamples());

    // `noAnswer` differs from empty fields: here the play head gives no position at all.
    playHead.state = TransportState::noAnswer();
    EXPECT_FALSE(playHead.getPosition().hasValue());
}

TEST(ScriptedPlayHead, AdvanceMovesThePositionOnlyWhilePlayingFromAFinitePositionAndTempo)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        bool playing;
        std::optional<double> bpm, ppq;
        std::optional<double> expectedPpq;
    };
    // Each non-moving case keeps the position as given: an infinite or absent tempo leaves 1.0, an
    // absent position stays absent, and an infinite position stays infinite.
    const Case cases[] = {
        {"playing", true, 120.0, 1.0, 1.5}, // 12000 samples at 48 kHz and 120 BPM: half a quarter note
        {"stopped", false, 120.0, 1.0, 1.0},
        {"without a tempo", true, std::nullopt, 1.0, 1.0},
        {"at an infinite tempo", true, infinity, 1.0, 1.0},
        {"without a position", true, 120.0, std::nullopt, std::nullopt},
        {"from an infinite position", true, 120.0, infinity, infinity},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TransportState state;
        state.isPlaying = c.playing;
        state.bpm = c.bpm;
        state.ppqPosition = c.ppq;
        state.timeInSamples = 100;
        state.advance(12000, 48000.0);
        EXPECT_EQ(state.ppqPosition, c.expectedPpq);
        // The sample time moves 100 + 12000 = 12100 in every case, even when stopped or without a
        // tempo.
        EXPECT_EQ(state.timeInSamples, 12100) << "the sample time always moves";
    }
}
} // namespace noteweft
