/*
 * Drives the Standalone's play head. setTempo stores a clamped tempo. beginBlock copies tempo and
 * play state into the block's PositionInfo and resets the position at each fresh start. endBlock
 * advances the position by the block's length. beginBlock must come before the engine reads
 * getPosition, and endBlock after it.
 */
#include "plugin/OwnTransport.h"

#include <cmath>

namespace noteweft
{

void OwnTransport::setTempo(double quarterNotesPerMinute) noexcept
{
    if (std::isfinite(quarterNotesPerMinute))
        tempo.store(juce::jlimit(lowestTempo, highestTempo, quarterNotesPerMinute),
                    std::memory_order_relaxed);
}

void OwnTransport::beginBlock() noexcept
{
    const bool playsNow = playing.load(std::memory_order_relaxed);
    // A start is a change from stopped in the last block's state to playing now.
    if (playsNow && !block.getIsPlaying())
    {
        // Each start begins at the song's start.
        samplesFromStart = 0;
        quarterNotesFromStart = 0.0;
    }
    block.setIsPlaying(playsNow);
    block.setBpm(tempo.load(std::memory_order_relaxed));
    block.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
    block.setTimeInSamples(samplesFromStart);
    block.setTimeInSeconds(double(samplesFromStart) / blockSampleRate);
    block.setPpqPosition(quarterNotesFromStart);
    // Bars are four quarter notes, so at 9.5 quarter notes the last bar began at 8.
    block.setPpqPositionOfLastBarStart(std::floor(quarterNotesFromStart / 4.0) * 4.0);
    shownPosition.store(quarterNotesFromStart, std::memory_order_relaxed);
}

void OwnTransport::endBlock(int numSamples) noexcept
{
    // The position runs on at the block's tempo, so a change of tempo never moves it back.
    if (block.getIsPlaying() && numSamples > 0)
    {
        samplesFromStart += numSamples;
        quarterNotesFromStart +=
            double(numSamples) / blockSampleRate * block.getBpm().orFallback(defaultTempo) / 60.0;
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OwnTransport::getPosition() const
{
    return block;
}
} // namespace noteweft
