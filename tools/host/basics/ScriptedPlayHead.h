#pragma once

// Needs juce_audio_basics alone, so that the engine's tests can use it without the plug-in
// hosting.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace noteweft
{

namespace testhost
{
/** What a play head reports for the next block. A field left empty is reported as missing,
    and with `providesPosition` off the play head gives no answer at all. */
struct TransportState
{
    bool providesPosition = true;
    bool isPlaying = false;
    bool isLooping = false;
    std::optional<double> bpm = 120.0;
    std::optional<juce::AudioPlayHead::TimeSignature> timeSignature =
        juce::AudioPlayHead::TimeSignature{4, 4};
    std::optional<double> ppqPosition = 0.0;
    // Where the bar that holds the position started, in quarter notes; a host that follows a
    // metre map reports it.
    std::optional<double> ppqPositionOfLastBarStart;
    // The number of bars before that one; LV2 hosts send it as time:bar.
    std::optional<std::int64_t> barCount;
    std::optional<std::int64_t> timeInSamples = 0;

    /** A transport playing at a steady tempo, `samples` into a song that starts at position 0. */
    static TransportState playingAt(std::int64_t samples, double sampleRate, double bpm = 120.0,
                                    int numerator = 4, int denominator = 4)
    {
        TransportState state;
        state.isPlaying = true;
        state.bpm = bpm;
        state.timeSignature = juce::AudioPlayHead::TimeSignature{numerator, denominator};
        // The tempo counts quarter notes per minute, whatever the time signature.
        state.ppqPosition = double(samples) / (sampleRate * 60.0 / bpm);
        return state;
    }

    /** A stopped transport at position 0. */
    static TransportState stopped(double bpm = 120.0)
    {
        TransportState state;
        state.bpm = bpm;
        return state;
    }

    /** A play head that answers with no information at all. */
    static TransportState noAnswer()
    {
        TransportState state;
        state.providesPosition = false;
        return state;
    }

    /** Moves on by one block, as a host's transport does: the sample time always, the
        position only while playing at a tempo and from a position that are both finite. */
    void advance(int numSamples, double sampleRate)
    {
        if (timeInSamples)
            *timeInSamples += numSamples;
        if (isPlaying && ppqPosition && bpm && std::isfinite(*ppqPosition) && std::isfinite(*bpm))
            *ppqPosition += numSamples / sampleRate * *bpm / 60.0;
    }
};

/** A play head that reports whatever `state` holds. Reading it allocates nothing, so it can
    be read on the audio thread; `state` may only be changed between blocks. */
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    ScriptedPlayHead() = default;
    explicit ScriptedPlayHead(const TransportState& initial) : state(initial) {}

    TransportState state;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!state.providesPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying(state.isPlaying);
        info.setIsLooping(state.isLooping);
        if (state.timeInSamples)
            info.setTimeInSamples(*state.timeInSamples);
        if (state.bpm)
            info.setBpm(*state.bpm);
        if (state.timeSignature)
            info.setTimeSignature(*state.timeSignature);
        if (state.ppqPosition)
            info.setPpqPosition(*state.ppqPosition);
        if (state.ppqPositionOfLastBarStart)
            info.setPpqPositionOfLastBarStart(*state.ppqPositionOfLastBarStart);
        if (state.barCount)
            info.setBarCount(*state.barCount);
        return info;
    }
};
} // namespace testhost
} // namespace noteweft
