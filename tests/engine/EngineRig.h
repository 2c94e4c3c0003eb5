#pragma once

#include "MidiEvent.h"
#include "PlayedNotes.h"
#include "ScriptedPlayHead.h"
#include "algorithms/AlgorithmType.h"
#include "engine/ArpeggiatorEngine.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace noteweft
{

using testhost::MidiEvent;
using testhost::TransportState;

/** Drives an engine block by block over a sample timeline: input events are placed at
    their samples, the play head answers from `transportAt`, and the output is recorded. */
class EngineRig
{
public:
    explicit EngineRig(ArpeggiatorEngine::HostBehaviour host = {}, double sampleRateToUse = 48000.0)
        : sampleRate(sampleRateToUse), engine(host)
    {
        settings.random.key = 0x5eed;
        settings.algorithm = AlgorithmType::Linear; // ascending
        engine.prepare(sampleRate, 8192);
        playFromZero();
    }

    /** The default transport: playing from position 0 at the given tempo and signature. */
    void playFromZero(double bpm = 120.0, int numerator = 4, int denominator = 4)
    {
        transportAt = [=](std::int64_t sample)
        { return TransportState::playingAt(sample, sampleRate, bpm, numerator, denominator); };
    }

    void stopped()
    {
        transportAt = [](std::int64_t) { return TransportState::stopped(); };
    }

    void noPlayHead() { usePlayHead = false; }

    void send(std::int64_t sample, std::vector<std::uint8_t> bytes)
    {
        input.push_back({sample, std::move(bytes)});
    }

    void press(std::int64_t sample, std::initializer_list<int> notes, int channel = 1)
    {
        for (auto& event : testhost::chordOn(sample, notes, 100, channel))
            input.push_back(std::move(event));
    }

    void release(std::int64_t sample, std::initializer_list<int> notes, int channel = 1)
    {
        for (auto& event : testhost::chordOff(sample, notes, channel))
            input.push_back(std::move(event));
    }

    /** Runs blocks of `blockSize` samples until the timeline reaches `endSample`. */
    void runUntil(std::int64_t endSample, int blockSize)
    {
        while (now < endSample)
            runBlock(int(std::min<std::int64_t>(blockSize, endSample - now)));
    }

    void runBlock(int numSamples)
    {
        juce::MidiBuffer midi;
        for (const auto& event : input)
            if (event.sample >= now && event.sample < now + numSamples)
                midi.addEvent(event.bytes.data(), int(event.bytes.size()), int(event.sample - now));

        playHead.state = transportAt ? transportAt(now) : TransportState::noAnswer();
        engine.processMidi(numSamples, midi, usePlayHead ? &playHead : nullptr, settings);

        for (const auto event : midi)
        {
            EXPECT_GE(event.samplePosition, 0);
            EXPECT_LT(event.samplePosition, std::max(1, numSamples));
        }
        testhost::appendEvents(midi, now, output);
        now += numSamples;
    }

    /** The engine's notes, paired on and off in order. */
    std::vector<PlayedNote> notes() const { return pairNotes(output); }

    double sampleRate;
    EngineSettings settings; // handed to the engine with every block
    ArpeggiatorEngine engine;
    testhost::ScriptedPlayHead playHead;
    bool usePlayHead = true;
    std::function<TransportState(std::int64_t)> transportAt; // the play head's answer at a block's start
    std::vector<MidiEvent> input;
    std::vector<MidiEvent> output;
    std::int64_t now = 0;
};
} // namespace noteweft
