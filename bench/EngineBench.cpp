// Costs of the hash random source and of the engine's block routine, as ratios against a
// baseline measured in the same run (see README.md).

#include "ScriptedPlayHead.h"
#include "algorithms/AlgorithmType.h"
#include "engine/ArpeggiatorEngine.h"
#include "engine/OrderedMidiWriter.h"
#include "engine/StepPatternText.h"
#include "random/HashRandom.h"
#include "random/SHA1.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace noteweft
{

namespace
{

// Baseline: one draw from a juce::Random seeded directly, no hashing.
void plainRandomDraw(benchmark::State& state)
{
    std::int64_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(juce::Random(++seed).nextFloat());
}
BENCHMARK(plainRandomDraw);

const char* compressionLabel()
{
    return sha1::activeCompression() == sha1::Compression::shaExtensions ? "SHA extensions"
                                                                         : "portable SHA-1";
}

void hashRandomDraw(benchmark::State& state)
{
    double step = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hashRandom("Probability", 0x1234abcd, ++step).nextInt(101));
    state.SetLabel(compressionLabel());
}
BENCHMARK(hashRandomDraw);

// The same with the portable SHA-1 compression, as on a CPU without the SHA extensions.
void hashRandomDrawPortable(benchmark::State& state)
{
    const auto startUpChoice = sha1::activeCompression();
    sha1::useCompression(sha1::Compression::portable);
    double step = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hashRandom("Probability", 0x1234abcd, ++step).nextInt(101));
    state.SetLabel(compressionLabel());
    sha1::useCompression(startUpChoice);
}
BENCHMARK(hashRandomDrawPortable);

/** state.range(0) names of one step hashed side by side with hashRandomSeeds, per step: the
    names a step of the engine draws ("Humanize", "Probability", "Velocity", "Gate", "Note"). */
void hashRandomSeedsOfStep(benchmark::State& state)
{
    const std::string_view names[] = {"Humanize", "Probability", "Velocity", "Gate", "Note"};
    const int count = int(state.range(0));
    std::int64_t seeds[std::size(names)];
    double step = 0.0;
    for (auto _ : state)
    {
        hashRandomSeeds(names, count, 0x1234abcd, ++step, seeds);
        benchmark::DoNotOptimize(seeds);
    }
    state.SetLabel(compressionLabel());
}
BENCHMARK(hashRandomSeedsOfStep)->DenseRange(1, 5);

/** Plays blocks through the engine at 48 kHz, Linear order at 1/32, with a 4-note chord
    pressed in the first block when `holdChord`; every spread is on when `everySpread`.
    Returns the events written per block. */
double playEngineBlocks(benchmark::State& state, int blockSize, double bpm, bool holdChord, bool everySpread,
                        void (*adjust)(EngineSettings&) = nullptr)
{
    ArpeggiatorEngine engine;
    testhost::ScriptedPlayHead playHead{testhost::TransportState::playingAt(0, 48000.0, bpm)};

    EngineSettings settings;
    settings.algorithm = AlgorithmType::Linear;
    settings.speedIndex = 0;
    if (everySpread)
    {
        settings.gateRange = 40.0f;
        settings.velocityRange = 30;
        settings.probability = 80;
        settings.timingDelay = 10.0f;
        settings.timingAdvance = -10.0f;
    }
    if (adjust != nullptr)
        adjust(settings);
    engine.prepare(48000.0, blockSize);

    juce::MidiBuffer midi;
    midi.ensureSize(1 << 18);
    bool first = true;
    std::int64_t events = 0;
    for (auto _ : state)
    {
        midi.clear();
        if (first && holdChord)
            for (int note : {60, 64, 67, 71})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        first = false;
        engine.processMidi(blockSize, midi, &playHead, settings);
        playHead.state.advance(blockSize, 48000.0);
        events += midi.getNumEvents();
    }
    return double(events) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

/** state.range(0): block size; state.range(1): 0 idle, 1 a 4-note chord at 1/32 and 140 BPM
    with every spread. */
void engineBlock(benchmark::State& state)
{
    const bool chord = state.range(1) != 0;
    playEngineBlocks(state, int(state.range(0)), 140.0, chord, chord);
}
BENCHMARK(engineBlock)->Args({512, 0})->Args({512, 1})->Args({64, 0})->Args({64, 1});

/** The worst a host can ask for: a tempo of 360000 BPM makes every sample of an 8192-sample
    block a 1/32 step, so the block carries about 8000 note-ons and as many note-offs. */
void denseEngineBlock(benchmark::State& state)
{
    state.counters["eventsPerBlock"] = playEngineBlocks(state, 8192, 360000.0, true, false);
}
BENCHMARK(denseEngineBlock);

/** The block routine with the pattern controls in use, against their defaults in the same run:
    state.range(0) block size, state.range(1) tempo in BPM, state.range(2) 0 the defaults,
    1 four octaves, 2 four octaves with swing 75 % and latch on. A four-note chord at 1/32 is
    held. */
void patternBlock(benchmark::State& state)
{
    void (*adjust)(EngineSettings&) = nullptr;
    if (state.range(2) == 1)
        adjust = [](EngineSettings& settings) { settings.octaves = 4; };
    else if (state.range(2) == 2)
        adjust = [](EngineSettings& settings)
        {
            settings.octaves = 4;
            settings.swing = 75.0f;
            settings.latch = true;
        };
    state.counters["eventsPerBlock"] =
        playEngineBlocks(state, int(state.range(0)), double(state.range(1)), true, false, adjust);
}
// Ordinary blocks, and the densest: every sample of an 8192-sample block a step.
BENCHMARK(patternBlock)
    ->Args({512, 140, 0})
    ->Args({512, 140, 1})
    ->Args({512, 140, 2})
    ->Args({8192, 360000, 0})
    ->Args({8192, 360000, 1})
    ->Args({8192, 360000, 2});

/** The step pattern: state.range(2) 0 the default (every step plays), 1 a busy pattern of
    rests, ties and levels over 13 steps. */
void stepPatternBlock(benchmark::State& state)
{
    void (*adjust)(EngineSettings&) = nullptr;
    if (state.range(2) == 1)
        adjust = [](EngineSettings& settings)
        {
            StepPatternText::readSteps("x-x~x--x~~x-x", settings.pattern);
            StepPatternText::readLevels("100,40,80,100,55,100,100,70,100,100,30,100,90", settings.pattern);
            settings.patternLength = 13;
        };
    state.counters["eventsPerBlock"] =
        playEngineBlocks(state, int(state.range(0)), double(state.range(1)), true, false, adjust);
}
BENCHMARK(stepPatternBlock)
    ->Args({512, 140, 0})
    ->Args({512, 140, 1})
    ->Args({8192, 360000, 0})
    ->Args({8192, 360000, 1});

/** The lanes beside the steps: state.range(2) 0 the default pattern, 1 every lane busy with
    as many notes (ratchets of one over three steps, offsets over seven, gates over five),
    2 every lane busy with more notes (ratchets of 1, 2, 1 and 4 and a chord step in four).
    Compare per block for 1, per event (eventsPerBlock) for 2. */
void stepLaneBlock(benchmark::State& state)
{
    void (*adjust)(EngineSettings&) = nullptr;
    if (state.range(2) == 1)
        adjust = [](EngineSettings& settings)
        {
            using Lane = StepPatternText::Lane;
            StepPatternText::readLane("1,1,1", Lane::ratchets, settings.pattern);
            StepPatternText::readLane("0,12,-12,7,0,5,-5", Lane::offsets, settings.pattern);
            StepPatternText::readLane("50,,150,80,30", Lane::gates, settings.pattern);
            settings.pattern.ratchetLength = 3;
            settings.pattern.offsetLength = 7;
            settings.pattern.gateLength = 5;
        };
    else if (state.range(2) == 2)
        adjust = [](EngineSettings& settings)
        {
            using Lane = StepPatternText::Lane;
            StepPatternText::readSteps("xxcx", settings.pattern);
            StepPatternText::readLane("1,2,1,4,1", Lane::ratchets, settings.pattern);
            StepPatternText::readLane("0,12,-12,7,0,5,-5", Lane::offsets, settings.pattern);
            StepPatternText::readLane("50,,150,80,30", Lane::gates, settings.pattern);
            settings.pattern.ratchetLength = 5;
            settings.pattern.offsetLength = 7;
            settings.pattern.gateLength = 5;
            settings.patternLength = 4;
        };
    state.counters["eventsPerBlock"] =
        playEngineBlocks(state, int(state.range(0)), double(state.range(1)), true, false, adjust);
}
BENCHMARK(stepLaneBlock)
    ->Args({512, 140, 0})
    ->Args({512, 140, 1})
    ->Args({512, 140, 2})
    ->Args({8192, 360000, 0})
    ->Args({8192, 360000, 1})
    ->Args({8192, 360000, 2});

/** Writing the events of such a block (8192 note-ons and 8192 note-offs in time order,
    behind a controller the host sent for the block's last sample) into the block's buffer:
    state.range(0) 0 with MidiBuffer::addEvent, 1 with OrderedMidiWriter. */
void denseBlockWrite(benchmark::State& state)
{
    const bool ordered = state.range(0) != 0;
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 18);
    OrderedMidiWriter writer;
    for (auto _ : state)
    {
        midi.clear();
        const std::uint8_t controller[3]{0xb0, 7, 100};
        midi.addEvent(controller, 3, 8191);
        writer.begin(midi);
        for (int sample = 0; sample < 8192; ++sample)
        {
            const std::uint8_t noteOn[3]{0x90, std::uint8_t(60 + sample % 4), 100};
            const std::uint8_t noteOff[3]{0x80, std::uint8_t(60 + sample % 4), 0};
            if (ordered)
            {
                writer.write(noteOn, sample);
                writer.write(noteOff, sample);
            }
            else
            {
                midi.addEvent(noteOn, 3, sample);
                midi.addEvent(noteOff, 3, sample);
            }
        }
        benchmark::DoNotOptimize(midi.data.size());
    }
}
BENCHMARK(denseBlockWrite)->Arg(0)->Arg(1);

/** A block of `count` controllers spread over `blockSize` samples in time order, as a host
    hands them over. */
juce::MidiBuffer controllerBlock(int count, int blockSize)
{
    juce::MidiBuffer block;
    OrderedMidiWriter writer;
    writer.begin(block);
    for (int i = 0; i < count; ++i)
    {
        const std::uint8_t controller[3]{0xB0, 1, std::uint8_t(i % 128)};
        writer.write(controller, int(std::int64_t(i) * blockSize / count));
    }
    return block;
}

/** Baseline for the next: filling an 8192-sample block's buffer with state.range(0)
    controllers (a copy of their bytes), as the host does before every block. */
void fillMessageBlock(benchmark::State& state)
{
    const auto block = controllerBlock(int(state.range(0)), 8192);
    juce::MidiBuffer midi;
    midi.ensureSize(std::size_t(block.data.size()));
    for (auto _ : state)
    {
        midi.clear();
        midi.data.addArray(block.data);
        benchmark::DoNotOptimize(midi.data.begin());
    }
}
BENCHMARK(fillMessageBlock)->Arg(2000)->Arg(32000);

/** The same fill and processMidi passing the controllers through, nothing held: above 2048
    the block carries the first 2048. The time per message must not grow with their number. */
void passThroughManyMessages(benchmark::State& state)
{
    const auto block = controllerBlock(int(state.range(0)), 8192);
    ArpeggiatorEngine engine;
    testhost::ScriptedPlayHead playHead{testhost::TransportState::playingAt(0, 48000.0, 140.0)};
    EngineSettings settings;
    engine.prepare(48000.0, 8192);
    juce::MidiBuffer midi;
    midi.ensureSize(std::size_t(block.data.size()));
    for (auto _ : state)
    {
        midi.clear();
        midi.data.addArray(block.data);
        engine.processMidi(8192, midi, &playHead, settings);
        playHead.state.advance(8192, 48000.0);
        benchmark::DoNotOptimize(midi.data.begin());
    }
}
BENCHMARK(passThroughManyMessages)->Arg(2000)->Arg(32000);

// Baseline for the block figures: copying a block's MIDI through a second buffer, the least
// any MIDI plug-in does.
void passThroughBlock(benchmark::State& state)
{
    juce::MidiBuffer midi, other;
    midi.ensureSize(8192);
    other.ensureSize(8192);
    for (auto _ : state)
    {
        other.clear();
        for (const auto event : midi)
            other.addEvent(event.data, event.numBytes, event.samplePosition);
        midi.swapWith(other);
        benchmark::DoNotOptimize(midi.getNumEvents());
    }
}
BENCHMARK(passThroughBlock);
} // namespace
} // namespace noteweft

BENCHMARK_MAIN();
