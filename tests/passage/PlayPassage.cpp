// Plays fixed scripted passages through the built VST3 module, as a host would, and writes every
// MIDI event that comes out to a file, one per line: "<sample from the passage start> <hex bytes>".
// Builds of the module for different systems must write identical files.
//
//   noteweft_play_passage OUTPUT-FILE      (the module: this build's, or $NOTEWEFT_VST3)

#include "HostedPlugin.h"
#include "plugin/HostParameters.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace noteweft
{

using testhost::HostedPlugin;
using testhost::MidiEvent;
using testhost::Passage;

namespace
{
// A fixed random key, so that every decision the plug-in draws is the same in every run.
constexpr const char* passageKey = "6148914691236517205";

struct SettingValue
{
    const char* group; // child element of the state document, or nullptr for the root
    const char* name;
    const char* value;
};

struct ParameterValue
{
    const char* id;
    float normalised;
};

struct Scenario
{
    const char* name;
    std::vector<SettingValue> settings;
    std::vector<ParameterValue> parameters;
    Passage passage;
    int blockSize;
};

void addChord(Passage& passage, double startSeconds, double endSeconds, std::initializer_list<int> notes)
{
    const auto toSamples = [&](double seconds)
    { return static_cast<std::int64_t>(seconds * passage.sampleRate); };
    for (const int note : notes)
    {
        passage.input.push_back(MidiEvent::noteOn(toSamples(startSeconds), note, 100));
        passage.input.push_back(MidiEvent::noteOff(toSamples(endSeconds), note));
    }
}

std::vector<Scenario> makeScenarios()
{
    std::vector<Scenario> scenarios;

    {
        // Two chords while the host plays, with other MIDI passing through in between.
        Scenario linear{"linear up, transport playing", {{nullptr, "algorithm", "3"}}, {}, {}, 512};
        linear.passage.lengthInSamples = 48000 * 7 / 2;
        addChord(linear.passage, 0.1, 1.6, {60, 64, 67});
        addChord(linear.passage, 2.0, 3.0, {57, 60, 64, 69});
        linear.passage.input.push_back({48000, {0xb0, 1, 64}});
        linear.passage.input.push_back({57600, {0xf0, 0x7d, 0x10, 0x20, 0xf7}});
        scenarios.push_back(linear);
    }
    {
        // Every random spread in use, odd block lengths, 3/4 from the middle of a bar.
        Scenario random{"random dealing, shaped notes",
                        {{nullptr, "algorithm", "0"}, {"RandomParameters", "replace", "0"}},
                        {{HostParameters::probability.id, 0.6f},
                         {HostParameters::gateRange.id, 0.5f},
                         {HostParameters::velocityRange.id, 0.5f},
                         {HostParameters::timingDelay.id, 0.3f},
                         {HostParameters::gate.id, 0.4f}},
                        {},
                        333};
        random.passage.bpm = 96.0;
        random.passage.numerator = 3;
        random.passage.startPpq = 5.25;
        random.passage.sampleRate = 44100.0;
        random.passage.lengthInSamples = 44100 * 4;
        addChord(random.passage, 0.05, 3.5, {48, 55, 60, 63, 67});
        scenarios.push_back(random);
    }
    {
        // The plug-in's own clock while the host is stopped, with the step length in milliseconds.
        Scenario spiral{"spiral, transport stopped",
                        {{nullptr, "algorithm", "4"},
                         {"SpiralParameters", "direction", "2"},
                         {"SpiralParameters", "start_position", "1"}},
                        {{HostParameters::speedType.id, 1.0f},
                         {HostParameters::speedMsec.id, 0.1f},
                         {HostParameters::timingAdvance.id, 0.5f}},
                        {},
                        128};
        spiral.passage.playing = false;
        spiral.passage.lengthInSamples = 48000 * 2;
        addChord(spiral.passage, 0.0, 1.7, {62, 65, 69, 72, 74, 77});
        scenarios.push_back(spiral);
    }
    {
        // Zigzag restarting on chord changes, steps per bar in 6/8.
        Scenario zigzag{"linear zigzag with restart, steps per bar",
                        {{nullptr, "algorithm", "3"},
                         {"LinearParameters", "direction", "1"},
                         {"LinearParameters", "zigzag", "1"},
                         {"LinearParameters", "restart", "1"}},
                        {{HostParameters::speedType.id, 0.5f},
                         {HostParameters::speedBar.id, 0.6f},
                         {HostParameters::velocity.id, 0.8f}},
                        {},
                        480};
        zigzag.passage.numerator = 6;
        zigzag.passage.denominator = 8;
        zigzag.passage.bpm = 140.0;
        zigzag.passage.lengthInSamples = 48000 * 3;
        addChord(zigzag.passage, 0.0, 1.2, {60, 62, 64, 65});
        addChord(zigzag.passage, 1.2, 2.5, {59, 62, 67});
        scenarios.push_back(zigzag);
    }
    return scenarios;
}

/** Gives the instance the fixed key and the scenario's algorithm settings through its saved state. */
bool applySettings(HostedPlugin& host, const Scenario& scenario)
{
    const auto state = host.getPluginState();
    auto document =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    if (document == nullptr)
        return false;

    document->setAttribute("key", passageKey);
    for (const auto& setting : scenario.settings)
    {
        auto* element = setting.group == nullptr ? document.get() : document->getChildByName(setting.group);
        if (element == nullptr)
            return false;
        element->setAttribute(setting.name, setting.value);
    }

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary(*document, changed);
    host.setPluginState(changed);
    return true;
}

std::string formatEvent(const MidiEvent& event)
{
    std::string line = std::to_string(event.sample);
    char hex[4];
    for (const auto byte : event.bytes)
    {
        std::snprintf(hex, sizeof(hex), " %02x", byte);
        line += hex;
    }
    return line + '\n';
}
} // namespace
} // namespace noteweft

int main(int argc, char** argv)
{
    using namespace noteweft;
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT-FILE\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    const auto bundle = HostedPlugin::defaultBundle();

    std::string text;
    std::size_t eventCount = 0;
    for (const auto& scenario : makeScenarios())
    {
        juce::String error;
        auto host = HostedPlugin::load(bundle, error);
        if (host == nullptr)
        {
            std::fprintf(stderr, "cannot load %s: %s\n", bundle.getFullPathName().toRawUTF8(),
                         error.toRawUTF8());
            return 1;
        }
        if (!applySettings(*host, scenario))
        {
            std::fprintf(stderr, "%s: the plug-in's state could not be changed\n", scenario.name);
            return 1;
        }
        for (const auto& parameter : scenario.parameters)
        {
            if (host->findParameter(parameter.id) == nullptr)
            {
                std::fprintf(stderr, "%s: no parameter %s\n", scenario.name, parameter.id);
                return 1;
            }
            host->setParameterNormalised(parameter.id, parameter.normalised);
        }
        host->prepare(scenario.passage.sampleRate, scenario.blockSize);

        text += std::string("# ") + scenario.name + '\n';
        for (const auto& event : testhost::play(*host, scenario.passage, scenario.blockSize))
        {
            text += formatEvent(event);
            ++eventCount;
        }
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!output.replaceWithData(text.data(), text.size()))
    {
        std::fprintf(stderr, "cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("%zu events written to %s\n", eventCount, output.getFullPathName().toRawUTF8());
    return 0;
}
