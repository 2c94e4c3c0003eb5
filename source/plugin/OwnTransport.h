#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace noteweft
{

/** The Standalone's own transport: a tempo and a play/stop switch set from the editor, and
    a play head that the engine reads exactly as it reads a host's. While playing, the
    position runs on from the song's start with every block; stopping keeps the tempo, and
    the next start begins again from the start.

    The message thread sets, the audio thread reads, through atomics only: the block side
    never waits, locks or allocates. */
class OwnTransport final : public juce::AudioPlayHead
{
public:
    static constexpr double defaultTempo = 120.0;
    static constexpr double lowestTempo = 20.0;
    static constexpr double highestTempo = 300.0;

    // Message thread.

    /** Clamped to lowestTempo..highestTempo; a value that is not a number is ignored. */
    void setTempo(double quarterNotesPerMinute) noexcept;
    double getTempo() const noexcept { return tempo.load(std::memory_order_relaxed); }
    void setPlaying(bool shouldPlay) noexcept { playing.store(shouldPlay, std::memory_order_relaxed); }
    bool isPlaying() const noexcept { return playing.load(std::memory_order_relaxed); }
    /** Where the last block began, in quarter notes from the start (any thread). */
    double getPositionInQuarterNotes() const noexcept
    {
        return shownPosition.load(std::memory_order_relaxed);
    }

    /** While no block is processed: the rate the blocks' samples count in. */
    void prepare(double sampleRate) noexcept { blockSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0; }

    // Audio thread.

    /** Takes the settings for the block about to be processed. */
    void beginBlock() noexcept;
    /** Moves the position on by the block's length while playing. */
    void endBlock(int numSamples) noexcept;

    /** The block's position, as a host's play head gives it: 4/4, from sample 0. */
    juce::Optional<PositionInfo> getPosition() const override;

private:
    std::atomic<double> tempo{defaultTempo};
    std::atomic<bool> playing{false};
    std::atomic<double> shownPosition{0.0};

    // The audio thread's own.
    PositionInfo block;
    juce::int64 samplesFromStart = 0;
    double quarterNotesFromStart = 0.0;
    double blockSampleRate = 44100.0;
};
} // namespace noteweft
