// How fast a three-minute MIDI file renders through the Noteweft VST3, as a multiple of real
// time ("x_realtime"), against the same render with no plug-in in the way (the cost of the
// file handling and the block loop alone).
#include "HostedPlugin.h"
#include "MidiRender.h"
#include "PluginSettings.h"
#include "plugin/HostParameters.h"

#include <benchmark/benchmark.h>

#include <iostream>

namespace noteweft
{

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr double threeMinutesAt120Bpm = 90.0; // bars of 4/4

/** A four-chord progression, one four-note chord per bar, for three minutes at 120 BPM. */
juce::MemoryBlock threeMinuteFile()
{
    const int chords[4][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
    const int bar = 4 * ticksPerQuarter;
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0.0);
    juce::MidiMessageSequence notes;
    for (int b = 0; b < static_cast<int>(threeMinutesAt120Bpm); ++b)
        for (const int note : chords[b % 4])
        {
            notes.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(96)), b * bar);
            notes.addEvent(juce::MidiMessage::noteOff(1, note), (b + 1) * bar);
        }
    notes.sort();
    return standardMidiFile({conductor, notes}, ticksPerQuarter);
}

/** `count` note-ons at tick 0 (over the 16 channels and 80 keys) and their note-offs at the
    second quarter note: far more than a block carries, all at one moment. */
juce::MemoryBlock notesAtOneTickFile(int count)
{
    juce::MidiMessageSequence notes;
    for (int i = 0; i < count; ++i)
    {
        notes.addEvent(juce::MidiMessage::noteOn(1 + i % 16, 24 + i / 16 % 80, static_cast<juce::uint8>(90)),
                       0.0);
        notes.addEvent(juce::MidiMessage::noteOff(1 + i % 16, 24 + i / 16 % 80), 2.0 * ticksPerQuarter);
    }
    notes.sort();
    return standardMidiFile({notes}, ticksPerQuarter, 0);
}

class PluginProcessorForBench final : public BlockProcessor
{
public:
    explicit PluginProcessorForBench(testhost::HostedPlugin& h) : host(h) {}

    void processBlock(const testhost::TransportState& transport, int numSamples,
                      juce::MidiBuffer& midi) override
    {
        host.playHead.state = transport;
        host.processBlock(numSamples, midi);
    }

private:
    testhost::HostedPlugin& host;
};

/** Leaves every block as it is: the render without any processing. */
class NoProcessing final : public BlockProcessor
{
public:
    void processBlock(const testhost::TransportState&, int, juce::MidiBuffer&) override {}
};

void renderBenchmark(benchmark::State& state, const RenderInput& input, BlockProcessor& processor,
                     testhost::HostedPlugin* host)
{
    RenderSettings settings;
    double seconds = 0.0;
    int notes = 0;
    for (auto _ : state)
    {
        if (host != nullptr)
            host->prepare(settings.sampleRate, settings.blockSize); // a fresh start, as before an export
        const auto result = renderMidi(input, settings, processor);
        benchmark::DoNotOptimize(result.midiFile.getData());
        seconds = result.seconds;
        notes = result.notesOut;
    }
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["notes_out"] = notes;
}
} // namespace
} // namespace noteweft

int main(int argc, char** argv)
{
    using namespace noteweft;
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);

    juce::String error;
    auto host = testhost::HostedPlugin::load(testhost::HostedPlugin::defaultBundle(), error);
    if (host == nullptr)
    {
        std::cerr << "cannot load the plug-in: " << error << "\n";
        return 1;
    }
    host->plugin().setNonRealtime(true);

    RenderOptions options;
    options.give(*findStoredSetting(nullptr, "algorithm"), 3); // Linear
    options.give(*findStoredSetting("LinearParameters", "zigzag"), 1);
    if (!PluginSettings::applyNoteOrder(*host, options, false, error) ||
        !PluginSettings::applyParameters(*host, {{HostParameters::speed.id, "1/16"}}, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    const auto input = readRenderInput(threeMinuteFile(), std::nullopt, error);
    if (!input)
    {
        std::cerr << error << "\n";
        return 1;
    }

    std::vector<std::pair<int, RenderInput>> denseInputs;
    for (const int count : {10000, 40000})
        if (auto dense = readRenderInput(notesAtOneTickFile(count), std::nullopt, error))
            denseInputs.emplace_back(count, std::move(*dense));

    PluginProcessorForBench throughPlugin(*host);
    NoProcessing withoutPlugin;
    benchmark::RegisterBenchmark("RenderThreeMinutes/NoteweftVST3", [&](benchmark::State& s)
                                 { renderBenchmark(s, *input, throughPlugin, host.get()); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenderThreeMinutes/NoPlugin", [&](benchmark::State& s)
                                 { renderBenchmark(s, *input, withoutPlugin, nullptr); })
        ->Unit(benchmark::kMillisecond);

    // The render's time must grow with the number of events, not with its square.
    for (const auto& [count, dense] : denseInputs)
    {
        benchmark::RegisterBenchmark(("RenderNotesAtOneTick/NoteweftVST3/" + std::to_string(count)).c_str(),
                                     [&, &denseInput = dense](benchmark::State& s)
                                     { renderBenchmark(s, denseInput, throughPlugin, host.get()); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RenderNotesAtOneTick/NoPlugin/" + std::to_string(count)).c_str(),
                                     [&, &denseInput = dense](benchmark::State& s)
                                     { renderBenchmark(s, denseInput, withoutPlugin, nullptr); })
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
