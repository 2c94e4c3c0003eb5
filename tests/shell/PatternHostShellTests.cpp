// The octaves, latch and swing parameters as a host sees them, in every plug-in format this
// build makes (the Windows build runs the VST3 case under Wine).

#include "HostedPlugin.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <set>

namespace noteweft
{

using testhost::HostedPlugin;
using testhost::MidiEvent;

namespace
{
std::vector<int> notesOfAHeldKey(HostedPlugin& host)
{
    testhost::Passage passage;
    passage.lengthInSamples = 4 * 12000; // four 1/8 steps at 120 bpm
    passage.input.push_back(MidiEvent::noteOn(0, 60));
    std::vector<int> notes;
    for (const auto& event : testhost::play(host, passage, 512))
        if (event.isNoteOn())
            notes.push_back(event.noteNumber());
    return notes;
}

void checkPatternParameters(const juce::File& bundle, bool isVst3)
{
    juce::String error;
    auto host = HostedPlugin::load(bundle, error);
    ASSERT_NE(host, nullptr) << error;

    struct Row
    {
        const char* id;
        const char* name;
        const char* defaultText;
        const char* maximumText;
    };
    const Row rows[] = {{HostParameters::octaves.id, "Octaves", "1 oct", "4 oct"},
                        {HostParameters::latch.id, "Latch", "Off", "On"},
                        {HostParameters::swing.id, "Swing", "50.0%", "75.0%"}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(rows[i].id);
        auto* parameter = host->findParameter(rows[i].id);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getName(100), rows[i].name);
        EXPECT_TRUE(parameter->isAutomatable());
        // VST3 hosts list the parameters in the plug-in's order and ask it for their texts; LV2
        // hosting has an order and number texts of its own.
        if (isVst3)
        {
            EXPECT_EQ(host->plugin().getParameters()[11 + i], parameter);
            EXPECT_EQ(parameter->getText(parameter->getDefaultValue(), 100), rows[i].defaultText);
            EXPECT_EQ(parameter->getText(1.0f, 100), rows[i].maximumText);
        }
    }

    // Two octaves turn a single held key into a pattern of two notes (in the Random order of a
    // new instance).
    host->prepare(48000.0, 512);
    EXPECT_EQ(notesOfAHeldKey(*host), (std::vector<int>{60, 60, 60, 60}));
    host->setParameterNormalised(HostParameters::octaves.id, 1.0f / 3.0f);
    const auto notes = notesOfAHeldKey(*host);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(std::set<int>(notes.begin(), notes.end()), (std::set<int>{60, 72}));
}
} // namespace

TEST(PatternHostShell, Vst3ListsTheThreeAfterTheElevenAndOctavesWidenThePattern)
{
    checkPatternParameters(HostedPlugin::defaultBundle(), true);
}

#if !JUCE_WINDOWS
TEST(PatternHostShell, Lv2HasTheThreeAndOctavesWidenThePattern)
{
    const auto bundle = HostedPlugin::defaultLv2Bundle();
    // Builds that make the VST3 alone (the sanitizer builds) name no LV2 bundle.
    if (bundle == juce::File())
        GTEST_SKIP() << "this build makes no LV2 bundle";
    checkPatternParameters(bundle, false);
}
#endif
} // namespace noteweft
