// processBlock through the VST3 wrapper: Noteweft against a MIDI pass-through plug-in built
// from the same JUCE, both loaded by the test host exactly as a DAW loads them. The ratio of
// the two is the arpeggiator's cost on top of the VST3 round trip (see README.md); the
// side-by-side benchmark measures it within one loop.

#include "HostedPlugin.h"
#include "plugin/HostParameters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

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

/** One plug-in playing the chord case: loaded, prepared, its transport at 140 BPM, the chord
    waiting for the first block. */
class ChordCase
{
public:
    ChordCase(const juce::File& bundle, bool isNoteweft, int blockSize, juce::String& error)
        : host(testhost::HostedPlugin::load(bundle, error)), blockSize(blockSize)
    {
        if (host == nullptr)
            return;
        if (isNoteweft)
            setChordCaseParameters(*host);
        host->prepare(sampleRate, blockSize);
        auto& transport = host->playHead.state;
        transport.isPlaying = true;
        transport.bpm = bpm;
        transport.ppqPosition = 0.0;

        auto& plugin = host->plugin();
        const int channels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        audio.setSize(std::max(1, channels), blockSize);
        midi.ensureSize(8192);
    }

    bool loaded() const noexcept { return host != nullptr; }

    /** Plays the next block; the output MIDI is counted and dropped. */
    void playBlock()
    {
        midi.clear();
        if (first)
            for (int note : {60, 64, 67, 71})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        first = false;
        host->plugin().processBlock(audio, midi);
        events += midi.getNumEvents();
        host->playHead.state.advance(blockSize, sampleRate);
    }

    std::int64_t eventsOut() const noexcept { return events; }

private:
    std::unique_ptr<testhost::HostedPlugin> host;
    const int blockSize;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    bool first = true;
    std::int64_t events = 0;
};

/** state.range(0): the block size. The plug-in is fed a 4-note chord in the first block and
    then plays on with the transport running. */
void runChordCase(benchmark::State& state, const juce::File& bundle, bool isNoteweft)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::String error;
    ChordCase chordCase(bundle, isNoteweft, int(state.range(0)), error);
    if (!chordCase.loaded())
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    for (auto _ : state)
        chordCase.playBlock();
    state.counters["eventsPerBlock"] = benchmark::Counter(
        double(chordCase.eventsOut()) / double(std::max<std::int64_t>(1, state.iterations())));
}

void noteweftChord(benchmark::State& state)
{
    runChordCase(state, testhost::HostedPlugin::defaultBundle(), true);
}

void passThroughChord(benchmark::State& state)
{
    runChordCase(state, juce::File(NOTEWEFT_PASS_THROUGH_VST3_BUNDLE_PATH), false);
}

/** Both plug-ins in one loop, taking turns a batch of blocks at a time, so both see the same
    load however the machine's other work comes and goes. An iteration is a batch of each; its
    time is Noteweft's batch. `overPassThrough` is the median of the batches' ratios of
    Noteweft's time to the pass-through's, the figure a change that adds to the block's cost
    moves; `noteweftNs` and `passThroughNs` are their mean times per block. */
void noteweftBesidePassThrough(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const int blockSize = int(state.range(0));
    juce::String error;
    ChordCase noteweft(testhost::HostedPlugin::defaultBundle(), true, blockSize, error);
    ChordCase passThrough(juce::File(NOTEWEFT_PASS_THROUGH_VST3_BUNDLE_PATH), false, blockSize, error);
    if (!noteweft.loaded() || !passThrough.loaded())
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }

    using Clock = std::chrono::steady_clock;
    constexpr int blocksPerBatch = 32;
    const auto timeBatch = [](ChordCase& chordCase)
    {
        const auto start = Clock::now();
        for (int block = 0; block < blocksPerBatch; ++block)
            chordCase.playBlock();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };

    std::vector<double> ratios;
    ratios.reserve(1 << 16);
    double noteweftSeconds = 0.0;
    double passThroughSeconds = 0.0;
    bool noteweftFirst = true;
    for (auto _ : state)
    {
        // Alternating which goes first evens out what the other's last batch left in the caches.
        double noteweftTime = 0.0;
        double passThroughTime = 0.0;
        if (noteweftFirst)
        {
            noteweftTime = timeBatch(noteweft);
            passThroughTime = timeBatch(passThrough);
        }
        else
        {
            passThroughTime = timeBatch(passThrough);
            noteweftTime = timeBatch(noteweft);
        }
        noteweftFirst = !noteweftFirst;
        state.SetIterationTime(noteweftTime);
        noteweftSeconds += noteweftTime;
        passThroughSeconds += passThroughTime;
        if (ratios.size() < ratios.capacity())
            ratios.push_back(noteweftTime / passThroughTime);
    }

    if (!ratios.empty())
    {
        auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters["overPassThrough"] = *middle;
    }
    const double blocks = double(std::max<std::int64_t>(1, state.iterations())) * blocksPerBatch;
    state.counters["passThroughNs"] = passThroughSeconds / blocks * 1.0e9;
    state.counters["noteweftNs"] = noteweftSeconds / blocks * 1.0e9;
}

BENCHMARK(passThroughChord)->Arg(512);
BENCHMARK(noteweftChord)->Arg(512);
BENCHMARK(noteweftBesidePassThrough)->Arg(512)->UseManualTime();
} // namespace
} // namespace noteweft

BENCHMARK_MAIN();
