// The block routine with the pattern controls in use (four octaves, swing, latch), against the
// same routine at their defaults in the same run.

#include "AlgorithmType.h"
#include "ArpeggiatorEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

namespace
{
class PlayingHead final : public juce::AudioPlayHead
{
public:
    double ppq = 0.0;
    double bpm = 140.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setPpqPosition(ppq);
        return info;
    }
};

/** state.range(0): block size; state.range(1): tempo in BPM; state.range(2): 0 the defaults,
    1 four octaves, 2 four octaves with swing 75 % and latch on. A four-note chord is pressed
    in the first block and held; steps are 1/32 notes. */
void patternBlock(benchmark::State& state)
{
    const int blockSize = int(state.range(0));
    ArpeggiatorEngine engine;
    PlayingHead playHead;
    playHead.bpm = double(state.range(1));

    EngineSettings settings;
    settings.algorithm = AlgorithmType::Linear;
    settings.speedIndex = 0;
    if (state.range(2) >= 1)
        settings.octaves = 4;
    if (state.range(2) >= 2)
    {
        settings.swing = 75.0f;
        settings.latch = true;
    }
    engine.prepare(48000.0, blockSize);

    juce::MidiBuffer midi;
    midi.ensureSize(1 << 18);
    bool first = true;
    std::int64_t events = 0;
    for (auto _ : state)
    {
        midi.clear();
        if (first)
            for (int note : {60, 64, 67, 71})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        first = false;
        engine.processMidi(blockSize, midi, &playHead, settings);
        playHead.ppq += blockSize / (48000.0 * 60.0 / playHead.bpm);
        events += midi.getNumEvents();
    }
    state.counters["eventsPerBlock"] =
        double(events) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
// Ordinary blocks, and the densest: every sample of an 8192-sample block a step.
BENCHMARK(patternBlock)
    ->Args({512, 140, 0})
    ->Args({512, 140, 1})
    ->Args({512, 140, 2})
    ->Args({8192, 360000, 0})
    ->Args({8192, 360000, 1})
    ->Args({8192, 360000, 2});
} // namespace
} // namespace noteweft

BENCHMARK_MAIN();
