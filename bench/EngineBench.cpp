// Costs of the hash random source and of the engine's block routine, as ratios against a
// baseline measured in the same run (see README.md).

#include "ArpeggiatorEngine.h"
#include "BareProcessor.h"
#include "ParameterSet.h"
#include "random/HashRandom.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

class PlayingHead final : public juce::AudioPlayHead
{
public:
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(140.0);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setPpqPosition(ppq);
        return info;
    }
};

// Baseline: one draw from a juce::Random seeded directly, no hashing.
void plainRandomDraw(benchmark::State& state)
{
    std::int64_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(juce::Random(++seed).nextFloat());
}
BENCHMARK(plainRandomDraw);

void hashRandomDraw(benchmark::State& state)
{
    double step = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hashRandom("Probability", 0x1234abcd, ++step).nextInt(101));
}
BENCHMARK(hashRandomDraw);

/** state.range(0): block size; state.range(1): 0 idle, 1 a 4-note chord at 1/32 with every spread. */
void engineBlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    BareProcessor processor;
    ParameterSet parameters(processor);
    ArpeggiatorEngine engine(parameters, juce::PluginHostType::UnknownHost);
    PlayingHead playHead;
    const int blockSize = int(state.range(0));
    const bool chord = state.range(1) != 0;

    parameters.algorithm.store(3);
    *parameters.speed = 0;
    if (chord)
    {
        *parameters.gate_range = 40.0f;
        *parameters.velocity_range = 30;
        *parameters.probability = 80;
        *parameters.timing_delay = 10.0f;
        *parameters.timing_advance = -10.0f;
    }
    engine.prepare(48000.0, blockSize);

    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    bool first = true;
    for (auto _ : state)
    {
        midi.clear();
        if (first && chord)
            for (int note : {60, 64, 67, 71})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        first = false;
        engine.processMidi(blockSize, midi, &playHead);
        playHead.ppq += blockSize / (48000.0 * 60.0 / 140.0);
        benchmark::DoNotOptimize(midi.getNumEvents());
    }
}
BENCHMARK(engineBlock)->Args({512, 0})->Args({512, 1})->Args({64, 0})->Args({64, 1});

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

BENCHMARK_MAIN();
