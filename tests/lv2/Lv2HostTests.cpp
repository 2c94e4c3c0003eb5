// The LV2 bundle as LV2 hosts read and drive it: the choices' scale points as Debian's lilv
// reads them from the bundle, and positions as hosts other than JUCE's write them.

#include "HostedPlugin.h"
#include "PlayedNotes.h"
#include "plugin/HostParameters.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace noteweft
{
namespace
{
using testhost::HostedPlugin;
using testhost::MidiEvent;
using testhost::TransportState;

constexpr const char* pluginUri = "urn:quillmark:noteweft";
constexpr double sampleRate = 48000.0;

std::unique_ptr<HostedPlugin> loadLv2()
{
    juce::String error;
    auto host = HostedPlugin::load(HostedPlugin::defaultLv2Bundle(), error);
    if (host == nullptr)
        ADD_FAILURE() << error;
    else
        host->prepare(sampleRate, 512);
    return host;
}

/** A scale point of a parameter, as lilv reads it from the bundle. */
struct ScalePoint
{
    juce::String id;
    float minimum = 0.0f;
    float maximum = 0.0f;
    juce::String label;
    float value = 0.0f;
};

std::vector<ScalePoint> readScalePoints(juce::String& problem)
{
    juce::ChildProcess reader;
    if (!reader.start(juce::StringArray{NOTEWEFT_LV2_CHOICE_POINTS,
                                        HostedPlugin::defaultLv2Bundle().getFullPathName(), pluginUri}))
    {
        problem = "cannot run " + juce::String(NOTEWEFT_LV2_CHOICE_POINTS);
        return {};
    }
    const auto output = reader.readAllProcessOutput();
    if (reader.getExitCode() != 0)
    {
        problem = output;
        return {};
    }
    std::vector<ScalePoint> points;
    for (const auto& line : juce::StringArray::fromLines(output))
    {
        const auto fields = juce::StringArray::fromTokens(line, "\t", "");
        if (fields.size() != 5)
            continue;
        points.push_back({fields[0].fromLastOccurrenceOf(":", false, false), fields[1].getFloatValue(),
                          fields[2].getFloatValue(), fields[3], fields[4].getFloatValue()});
    }
    return points;
}

juce::AudioProcessorParameter* ownParameter(juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
            withId != nullptr && withId->paramID == id)
            return parameter;
    return nullptr;
}
} // namespace

// A host that offers a choice as a list sets the parameter to the value of the scale point
// picked: each must select the choice it is labelled with.
TEST(Lv2Choices, EveryScalePointSelectsTheChoiceItNames)
{
    juce::String problem;
    const auto points = readScalePoints(problem);
    ASSERT_FALSE(points.empty()) << problem;
    auto host = loadLv2();
    ASSERT_NE(host, nullptr);

    PluginProcessor reference;
    std::map<juce::String, int> pointsOfParameter;
    for (const auto& point : points)
    {
        SCOPED_TRACE((point.id + " " + point.label).toStdString());
        ++pointsOfParameter[point.id];
        auto* hosted = host->findParameter(point.id);
        auto* own = ownParameter(reference, point.id);
        ASSERT_NE(hosted, nullptr);
        ASSERT_NE(own, nullptr);
        ASSERT_GT(point.maximum, point.minimum);

        // The host sends the point's value; the plug-in's state says what it selected.
        hosted->setValueNotifyingHost((point.value - point.minimum) / (point.maximum - point.minimum));
        host->processBlock(256);
        const auto state = host->getPluginState();
        reference.setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_EQ(own->getCurrentValueAsText(), point.label);
    }

    // Every choice has a point for each of its names.
    for (auto* parameter : reference.getParameters())
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
        {
            EXPECT_EQ(pointsOfParameter[choice->paramID], choice->choices.size()) << choice->paramID;
        }
    }
}

// LV2 hosts describe the position with time:beat, time:bar and time:barBeat; where time:beat
// does not fit the bar the others name, these win. Each way is played through JUCE's LV2
// hosting, which writes the play head's quarter-note position as time:beat, its bar count as
// time:bar, and their difference to the bar's start as time:barBeat.
TEST(Lv2HostPosition, EveryWayOfWritingThePositionPlaysOnTheGrid)
{
    struct Way
    {
        const char* name;
        double startQuarter; // where the song is when the transport starts
        double barsStart;    // where the 4/4 bars began (bars of another metre came before)
        std::int64_t barsBefore;
        int speedIndex; // of "Speed in Notes"
        double stepQuarters;
        bool carla; // time:beat is the whole beat within the bar
        bool withBars;
        // A position taken from time:barBeat, a float, may put a step a sample early.
        std::int64_t tolerance;
    };
    const std::vector<Way> ways{
        {"Carla: time:beat is the beat within the bar", 0.0, 0.0, 0, 4, 0.25, true, true, 1},
        {"time:beat alone", 0.0, 0.0, 0, 4, 0.25, false, false, 0},
        {"time:beat in a song whose first three bars were 7/8", 10.5, 10.5, 3, 5, 1.0 / 3.0, false, true, 0},
    };
    constexpr int blockSize = 512;
    constexpr double samplesPerQuarter = sampleRate * 60.0 / 120.0;
    constexpr int steps = 40;

    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        auto host = loadLv2();
        ASSERT_NE(host, nullptr);
        host->setParameterNormalised(HostParameters::speed.id, float(way.speedIndex) / 20.0f);

        // The steps that start after the transport does, the first `steps` of them.
        std::vector<std::int64_t> expected;
        const auto firstStep = std::ceil(way.startQuarter / way.stepQuarters - 1.0e-9);
        for (int i = 0; i < steps; ++i)
            expected.push_back(
                std::llround(((firstStep + i) * way.stepQuarters - way.startQuarter) * samplesPerQuarter));
        const auto release = expected.back() + 1000;
        const auto length = release + std::int64_t(samplesPerQuarter);

        std::vector<MidiEvent> output;
        for (std::int64_t start = 0; start < length; start += blockSize)
        {
            const auto quarter = way.startQuarter + double(start) / samplesPerQuarter;
            const auto bar = std::floor((quarter - way.barsStart) / 4.0);
            const auto barStart = way.barsStart + 4.0 * bar;
            auto& state = host->playHead.state;
            state = TransportState::playingAt(start, sampleRate);
            state.ppqPosition = quarter;
            if (way.withBars)
            {
                state.barCount = way.barsBefore + std::int64_t(bar);
                state.ppqPositionOfLastBarStart = barStart;
            }
            if (way.carla)
            {
                const auto barBeat = quarter - barStart;
                state.ppqPosition = std::floor(barBeat);
                state.ppqPositionOfLastBarStart = std::floor(barBeat) - barBeat;
            }

            std::vector<MidiEvent> input;
            if (start == 0)
                input = testhost::chordOn(0, {60, 64, 67});
            else if (release >= start && release < start + blockSize)
                input = testhost::chordOff(release - start, {60, 64, 67});
            host->playBlock(start, blockSize, input, output);
        }

        const auto played = noteOnSamples(pairNotes(output));
        ASSERT_EQ(played.size(), expected.size()) << ::testing::PrintToString(played);
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_LE(std::abs(played[i] - expected[i]), way.tolerance)
                << "step " << i << " at " << played[i] << ", due at " << expected[i];
        EXPECT_TRUE(unbalancedNotes(output).empty());
    }
}
} // namespace noteweft
