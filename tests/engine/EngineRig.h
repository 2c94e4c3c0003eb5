#pragma once

#include "AlgorithmType.h"
#include "ArpeggiatorEngine.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/** A MIDI event with its position on the rig's sample timeline. */
struct TimedEvent
{
    std::int64_t sample = 0;
    std::vector<std::uint8_t> bytes;

    bool isNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0; }
    bool isNoteOff() const { return bytes.size() == 3 && (bytes[0] & 0xf0) == 0x80; }
    int note() const { return bytes[1]; }
    bool operator==(const TimedEvent& other) const { return sample == other.sample && bytes == other.bytes; }
};

/** A played note: its on and off samples and velocity, taken from the engine's output. */
struct PlayedNote
{
    std::int64_t on = 0;
    std::int64_t off = -1; // -1 while it has no note-off
    int note = 0;
    int velocity = 0;
    std::int64_t length() const { return off - on; }
};

/** What the host says about its transport at a block's first sample. */
struct HostTransport
{
    bool playing = true;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    double ppq = 0.0;
};

/** A play head whose answer the test sets before each block; no answer when empty. */
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    std::optional<HostTransport> current;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!current)
            return {};
        PositionInfo info;
        info.setIsPlaying(current->playing);
        info.setBpm(current->bpm);
        info.setTimeSignature(TimeSignature{current->numerator, current->denominator});
        info.setPpqPosition(current->ppq);
        return info;
    }
};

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
        transportAt = [=](std::int64_t sample) -> std::optional<HostTransport>
        {
            const double samplesPerQuarter = sampleRate * 60.0 / bpm; // the tempo counts quarter notes
            return HostTransport{true, bpm, numerator, denominator, double(sample) / samplesPerQuarter};
        };
    }

    void stopped()
    {
        transportAt = [](std::int64_t) -> std::optional<HostTransport> {
            return HostTransport{false, 120.0, 4, 4, 0.0};
        };
    }

    void noPlayHead()
    {
        transportAt = [](std::int64_t) { return std::optional<HostTransport>(); };
        usePlayHead = false;
    }

    void send(std::int64_t sample, std::vector<std::uint8_t> bytes)
    {
        input.push_back({sample, std::move(bytes)});
    }

    void press(std::int64_t sample, std::initializer_list<int> notes, int channel = 1)
    {
        for (int note : notes)
            send(sample, {std::uint8_t(0x90 | (channel - 1)), std::uint8_t(note), 100});
    }

    void release(std::int64_t sample, std::initializer_list<int> notes, int channel = 1)
    {
        for (int note : notes)
            send(sample, {std::uint8_t(0x80 | (channel - 1)), std::uint8_t(note), 0});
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

        playHead.current = transportAt ? transportAt(now) : std::nullopt;
        engine.processMidi(numSamples, midi, usePlayHead ? &playHead : nullptr, settings);
        // As the processor does: an older algorithm number the engine turned into Linear is
        // stored in the settings.
        if (engine.takeAlgorithmConversion())
        {
            settings.algorithm = engine.getSettings().algorithm;
            settings.linear = engine.getSettings().linear;
        }

        for (const auto event : midi)
        {
            EXPECT_GE(event.samplePosition, 0);
            EXPECT_LT(event.samplePosition, std::max(1, numSamples));
            output.push_back({now + event.samplePosition,
                              std::vector<std::uint8_t>(event.data, event.data + event.numBytes)});
        }
        now += numSamples;
    }

    /** The engine's notes, paired on and off in order. */
    std::vector<PlayedNote> notes() const
    {
        std::vector<PlayedNote> played;
        std::map<int, std::vector<std::size_t>> open;
        for (const auto& event : output)
        {
            if (event.isNoteOn())
            {
                open[event.note()].push_back(played.size());
                played.push_back({event.sample, -1, event.note(), event.bytes[2]});
            }
            else if (event.isNoteOff() && !open[event.note()].empty())
            {
                played[open[event.note()].front()].off = event.sample;
                open[event.note()].erase(open[event.note()].begin());
            }
        }
        return played;
    }

    double sampleRate;
    EngineSettings settings; // handed to the engine with every block
    ArpeggiatorEngine engine;
    ScriptedPlayHead playHead;
    bool usePlayHead = true;
    std::function<std::optional<HostTransport>(std::int64_t)> transportAt;
    std::vector<TimedEvent> input;
    std::vector<TimedEvent> output;
    std::int64_t now = 0;
};
