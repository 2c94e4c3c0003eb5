// processBlock through the VST3 wrapper: Noteweft against a MIDI pass-through plug-in built
// from the same JUCE, both loaded by the test host exactly as a DAW loads them. The ratio of
// the two is the arpeggiator's cost on top of the VST3 round trip (see README.md).

#include "HostedPlugin.h"
#include "plugin/HostParameters.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace noteweft
{

#ifndef NOTEWEFT_PASS_THROUGH_VST3_BUNDLE_PATH
#define NOTEWEFT_PASS_THROUGH_VST3_BUNDLE_PATH ""
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 140.0;

/** Every spread on, 1/32 steps; values are the normalised host values of Noteweft's parameters. */
void setChordCaseParameters(testhost::HostedPlugin& host)
{
    host.setParameterNormalised(HostParameters::speed.id, 0.0f);                    // 1/32
    host.setParameterNormalised(HostParameters::gate.id, (80.0f - 10.0f) / 190.0f); // 80 %
    host.setParameterNormalised(HostParameters::gateRange.id, 0.40f);               // +-40 %
    host.setParameterNormalised(HostParameters::probability.id, 0.80f);             // 80 %
    host.setParameterNormalised(HostParameters::velocityRange.id, 30.0f / 64.0f);   // +-30
    host.setParameterNormalised(HostParameters::timingDelay.id, 10.0f / 30.0f);     // 10 %
    host.setParameterNormalised(HostParameters::timingAdvance.id, 20.0f / 30.0f);   // -10 %
}

/** state.range(0): the block size. The plug-in is fed a 4-note chord in the first block and
    then plays on with the transport running; the output MIDI is dropped. */
void runChordCase(benchmark::State& state, const juce::File& bundle, bool isNoteweft)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::String error;
    auto host = testhost::HostedPlugin::load(bundle, error);
    if (host == nullptr)
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    const int blockSize = int(state.range(0));
    if (isNoteweft)
        setChordCaseParameters(*host);
    host->prepare(sampleRate, blockSize);

    auto& plugin = host->plugin();
    auto& transport = host->playHead.state;
    transport.isPlaying = true;
    transport.bpm = bpm;
    transport.ppqPosition = 0.0;

    const int channels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio(std::max(1, channels), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);

    bool first = true;
    std::int64_t events = 0;
    for (auto _ : state)
    {
        midi.clear();
        if (first)
            for (int note : {60, 64, 67, 71})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        first = false;
        plugin.processBlock(audio, midi);
        events += midi.getNumEvents();
        transport.advance(blockSize, sampleRate);
    }
    state.counters["eventsPerBlock"] =
        benchmark::Counter(double(events) / double(std::max<std::int64_t>(1, state.iterations())));
}

void noteweftChord(benchmark::State& state)
{
    runChordCase(state, testhost::HostedPlugin::defaultBundle(), true);
}

void passThroughChord(benchmark::State& state)
{
    runChordCase(state, juce::File(NOTEWEFT_PASS_THROUGH_VST3_BUNDLE_PATH), false);
}

BENCHMARK(passThroughChord)->Arg(512);
BENCHMARK(noteweftChord)->Arg(512);
} // namespace
} // namespace noteweft

BENCHMARK_MAIN();
