// Checks a plug-in bundle where a package installed it, as a host finds it there: the bundle
// named by $NOTEWEFT_INSTALLED_VST3 or $NOTEWEFT_INSTALLED_LV2 loads, says who it is, and
// plays a held note. A test whose variable is not set fails: the caller asked for it.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace noteweft
{

using testhost::HostedPlugin;
using testhost::MidiEvent;

namespace
{
void checkInstalledBundle(const char* variable, const juce::String& format)
{
    const auto path = juce::SystemStats::getEnvironmentVariable(variable, {});
    ASSERT_TRUE(path.isNotEmpty()) << variable << " names no installed bundle";

    juce::String error;
    auto host = HostedPlugin::load(juce::File(path), error);
    ASSERT_NE(host, nullptr) << path << ": " << error;

    const auto& description = host->description();
    EXPECT_EQ(description.name, "Noteweft");
    EXPECT_EQ(description.manufacturerName, "Quillmark");
    EXPECT_EQ(description.pluginFormatName, format);
    if (format == "VST3")
    {
        EXPECT_EQ(description.version, JucePlugin_VersionString);
    }
    EXPECT_TRUE(host->plugin().acceptsMidi());
    EXPECT_TRUE(host->plugin().producesMidi());

    // One held note, transport playing: the arpeggio of a one-note chord is that note, again
    // and again, each ended before the next begins.
    host->prepare(48000.0, 512);
    testhost::Passage passage;
    passage.lengthInSamples = 48000;
    passage.input = {MidiEvent::noteOn(0, 64, 100)};
    const auto played = testhost::play(*host, passage, 512);

    std::vector<MidiEvent> noteOns, noteOffs;
    for (const auto& event : played)
    {
        if (event.isNoteOn())
            noteOns.push_back(event);
        else if (event.isNoteOff())
            noteOffs.push_back(event);
    }
    ASSERT_FALSE(noteOns.empty()) << "the held note was never played";
    for (const auto& noteOn : noteOns)
        EXPECT_EQ(noteOn.noteNumber(), 64);
    ASSERT_FALSE(noteOffs.empty());
    EXPECT_EQ(noteOffs.front().noteNumber(), 64);
    EXPECT_GT(noteOffs.front().sample, noteOns.front().sample);
}
} // namespace

TEST(InstalledPlugin, Vst3LoadsAndPlaysAHeldNote)
{
    checkInstalledBundle("NOTEWEFT_INSTALLED_VST3", "VST3");
}

TEST(InstalledPlugin, Lv2LoadsAndPlaysAHeldNote)
{
    checkInstalledBundle("NOTEWEFT_INSTALLED_LV2", "LV2");
}
} // namespace noteweft
