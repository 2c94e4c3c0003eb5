#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <optional>

namespace noteweft
{

/** What the host's play head says about one block, as plain values. A tempo, time signature
    or position the step arithmetic cannot use counts as missing. */
struct PlayHeadReading
{
    bool informed = false; // the play head gave position information at all
    bool isPlaying = false;
    std::optional<double> tempo; // quarter notes per minute, finite and positive
    int numerator = 4;           // the time signature, 4/4 when the host gives none
    int denominator = 4;
    std::optional<double> position; // in quarter notes
    std::optional<double> barStart; // where the current bar began, in quarter notes

    /** Reads the play head, which may be null. */
    static PlayHeadReading of(juce::AudioPlayHead* playHead)
    {
        PlayHeadReading reading;
        if (playHead == nullptr)
            return reading;
        const auto info = playHead->getPosition();
        if (!info)
            return reading;

        reading.informed = true;
        reading.isPlaying = info->getIsPlaying();
        if (const auto bpm = info->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 0.0)
            reading.tempo = *bpm;
        if (const auto signature = info->getTimeSignature();
            signature && signature->numerator > 0 && signature->denominator > 0)
        {
            reading.numerator = signature->numerator;
            reading.denominator = signature->denominator;
        }
        if (const auto ppq = info->getPpqPosition(); ppq && std::isfinite(*ppq))
            reading.position = *ppq;
        if (const auto barStart = info->getPpqPositionOfLastBarStart(); barStart && std::isfinite(*barStart))
            reading.barStart = *barStart;
        return reading;
    }
};
} // namespace noteweft
