/*
 * Loads the built plug-in bundle into a test host and checks what a host sees of it: its
 * description and buses, the texts and normalised mappings of its first eleven parameters, how a
 * parameter change reaches the plug-in, how its state saves and restores, and how MIDI other than
 * notes passes through. Each test loads its own instance through loadNoteweft. Values set with
 * setValueNotifyingHost are applied only once a processBlock call follows prepare, so tests that
 * read back stored values run one block first.
 */
#include "HostedPlugin.h"
#include "plugin/FactoryPresets.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

namespace noteweft
{

using testhost::HostedPlugin;
using testhost::MidiEvent;

namespace
{
// EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing function and
// so only compile in one returning void; a failed load reports the loader's error text and returns
// null, which each test then stops on with its own ASSERT_NE.
std::unique_ptr<HostedPlugin> loadNoteweft()
{
    juce::String error;
    auto host = HostedPlugin::load(HostedPlugin::defaultBundle(), error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}
} // namespace

TEST(HostShell, IdentityAndMidiAsTheHostSeesThem)
{
    auto host = loadNoteweft();
    ASSERT_NE(host, nullptr);
    const auto& description = host->description();
    EXPECT_EQ(description.name, "Noteweft");
    EXPECT_EQ(description.manufacturerName, "Quillmark");
    EXPECT_EQ(description.version, "0.3.0");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_EQ(description.category, "Instrument|Synth");
    EXPECT_TRUE(description.isInstrument);

    auto& plugin = host->plugin();
    EXPECT_EQ(plugin.getName(), "Noteweft");
    EXPECT_TRUE(plugin.acceptsMidi());
    EXPECT_TRUE(plugin.producesMidi());
    EXPECT_EQ(plugin.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(plugin.hasEditor());

    // Stereo in and out, both off by default.
    EXPECT_EQ(plugin.getBusCount(true), 1);
    EXPECT_EQ(plugin.getBusCount(false), 1);
    // Each direction has one bus, but neither carries channels until a layout is enabled, so the
    // channel totals are zero while the output bus's default layout is still stereo.
    EXPECT_EQ(plugin.getTotalNumInputChannels(), 0);
    EXPECT_EQ(plugin.getTotalNumOutputChannels(), 0);
    EXPECT_EQ(plugin.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST(HostShell, ElevenParametersComeFirstWithNamesDefaultsAndRanges)
{
    auto host = loadNoteweft();
    ASSERT_NE(host, nullptr);
    const auto& parameters = host->plugin().getParameters();
    ASSERT_GE(parameters.size(), 11);

    struct Row
    {
        const char* name;
        const char* defaultText;
        const char* minimumText;
        const char* maximumText;
    };
    // Each row gives the text at the default, at normalised 0 and at normalised 1; Speed per Bars
    // runs backwards, 32 per bar at 0 and 1 per bar at 1.
    const Row rows[] = {
        {"Speed in Notes", "1/8", "1/32", "1/1"},
        {"Gate %", "100.0%", "10.0%", "200.0%"},
        {"Gate Range", "0%", "0%", "100%"},
        {"Probability", "100%", "0%", "100%"},
        {"Velocity", "100", "1", "127"},
        {"Vel. Range", "0", "0", "64"},
        {"Delay", "0.0% of step", "0.0% of step", "30.0% of step"},
        {"Advance", "0.0% of step", "-30.0% of step", "0.0% of step"},
        {"Speed Type", "note", "note", "msec"},
        {"Speed per Bars", "8 per bar", "32 per bar", "1 per bar"},
        {"Speed in msec", "250 ms", "10 ms", "1000 ms"},
    };
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        auto* parameter = parameters[i];
        EXPECT_EQ(parameter->getName(100).toStdString(), rows[i].name);
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_EQ(parameter->getText(parameter->getDefaultValue(), 100).toStdString(), rows[i].defaultText);
        EXPECT_EQ(parameter->getText(0.0f, 100).toStdString(), rows[i].minimumText);
        EXPECT_EQ(parameter->getText(1.0f, 100).toStdString(), rows[i].maximumText);
    }

    // The host reads the texts back with or without their units.
    struct Typed
    {
        int index;
        const char* text;
        float normalised;
    };
    // Each expected value is the typed value's offset from the range start over the range's width:
    // 80 on the 10..200 gate gives 70/190, -15 on the -30..0 advance gives 0.5, 4 per bar on the
    // reversed 32..1 range gives (32-4)/31 = 28/31, and 125 ms on 10..1000 gives 115/990.
    const Typed typed[] = {
        {1, "80.0%", 70.0f / 190.0f},        {1, "80", 70.0f / 190.0f},       {3, "55%", 0.55f},
        {6, "12.5% of step", 12.5f / 30.0f}, {6, "12.5", 12.5f / 30.0f},      {7, "-15% of step", 0.5f},
        {9, "4 per bar", 28.0f / 31.0f},     {10, "125 ms", 115.0f / 990.0f}, {10, "125", 115.0f / 990.0f},
    };
    for (const auto& t : typed)
        EXPECT_NEAR(parameters[t.index]->getValueForText(t.text), t.normalised, 1e-4f) << t.text;

    // The wrapper's extras (bypass, MIDI controller emulation) follow the eleven.
    for (int i = 11; i < parameters.size(); ++i)
        EXPECT_NE(parameters[i]->getName(100), "Speed in Notes");
}

TEST(HostShell, SpeedBarMapsAndSnapsThroughTheHost)
{
    auto host = loadNoteweft();
    ASSERT_NE(host, nullptr);
    auto* speedBar = host->findParameter(HostParameters::speedBar.id);
    ASSERT_NE(speedBar, nullptr);
    // The default of 8 per bar sits at (32-8)/31 = 24/31; normalised 0.5 means 32 - 15.5 = 16.5,
    // which the text shows as 17.
    EXPECT_NEAR(speedBar->getDefaultValue(), 24.0f / 31.0f, 1e-5f);
    EXPECT_EQ(speedBar->getText(0.5f, 100), "17 per bar");

    host->prepare(48000.0, 128);
    speedBar->setValueNotifyingHost(0.5f);
    host->processBlock(128); // parameter changes reach the plug-in with a block

    // The plug-in stores the snapped value, as its saved state shows.
    const auto state = host->getPluginState();
    const auto document =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(document, nullptr);
    const auto* tree = document->getChildByName("VORDA-PARAMETERS");
    ASSERT_NE(tree, nullptr);
    const auto* param = tree->getChildByAttribute("id", HostParameters::speedBar.id);
    ASSERT_NE(param, nullptr);
    // The stored value is the whole number 17, not the 16.5 that normalised 0.5 maps to.
    EXPECT_EQ(param->getDoubleAttribute("value"), 17.0);
}

TEST(HostShell, StateRoundTripsByteForByteAndRestoresValues)
{
    auto first = loadNoteweft();
    ASSERT_NE(first, nullptr);
    first->prepare(48000.0, 128);
    // Gate at normalised 0.25, and Speed Type at 1.0, its last choice, which reads back as msec
    // below.
    first->findParameter(HostParameters::gate.id)->setValueNotifyingHost(0.25f);
    first->findParameter(HostParameters::speedType.id)->setValueNotifyingHost(1.0f);
    first->processBlock(128);
    const auto saved = first->getState();

    auto second = loadNoteweft();
    ASSERT_NE(second, nullptr);
    second->prepare(48000.0, 128);
    second->setState(saved);
    // The bytes, not just the values, must match after the first instance's state is restored into
    // a fresh one and saved again.
    EXPECT_EQ(second->getState(), saved);
    EXPECT_NEAR(second->findParameter(HostParameters::gate.id)->getValue(), 0.25f, 1e-4f);
    EXPECT_EQ(second->findParameter(HostParameters::speedType.id)->getCurrentValueAsText(), "msec");

    // The plug-in's own block round-trips too, and garbage in its place changes nothing.
    const auto pluginState = second->getPluginState();
    ASSERT_GT(pluginState.getSize(), 9u);
    second->setPluginState(pluginState);
    EXPECT_EQ(second->getPluginState(), pluginState);
    const char garbage[] = "VC2!\xff\xff\xff\x7fnot xml";
    // Bytes that do not parse as the plug-in's state are ignored: the block saved afterwards
    // equals the one saved before.
    second->setPluginState(juce::MemoryBlock(garbage, sizeof(garbage)));
    EXPECT_EQ(second->getPluginState(), pluginState);
}

TEST(HostShell, APresetNameTravelsWithTheState)
{
    auto host = loadNoteweft();
    ASSERT_NE(host, nullptr);
    host->prepare(48000.0, 128);
    const auto preset = FactoryPresets::document("Swung Sixteenths");
    ASSERT_NE(preset, nullptr);
    juce::MemoryBlock block;
    // The preset's XML is wrapped in JUCE's binary XML form, the same form the saved block is
    // parsed from below.
    juce::AudioProcessor::copyXmlToBinary(*preset, block);
    host->setPluginState(block);

    const auto saved = host->getPluginState();
    const auto document = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    ASSERT_NE(document, nullptr);
    // The preset's name is stored as the last child element of the saved document, and its swing
    // setting shows through the host as 66.0%.
    const auto* last = document->getChildElement(document->getNumChildElements() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getTagName(), "Preset");
    EXPECT_EQ(last->getStringAttribute("name"), "Swung Sixteenths");
    EXPECT_EQ(host->findParameter(HostParameters::swing.id)->getCurrentValueAsText(), "66.0%");
}

TEST(HostShell, OtherMidiPassesThrough)
{
    auto host = loadNoteweft();
    ASSERT_NE(host, nullptr);
    host->prepare(48000.0, 512);

    // System exclusive keeps its position. Controllers travel as parameter changes, which
    // JUCE's VST3 host delivers at the block's start; the plug-in keeps the position it is given.
    const MidiEvent sysex{40, {0xf0, 0x7d, 0x01, 0x02, 0xf7}};
    const MidiEvent controller{17, {0xb0, 7, 100}};
    const auto output = host->processBlock(512, {controller, sysex});
    ASSERT_EQ(output.size(), 2u);
    // Only the controller's bytes are compared, since it arrives where the host places it rather
    // than at sample 17; the sysex must keep sample 40.
    EXPECT_EQ(output[0].bytes, controller.bytes);
    EXPECT_EQ(output[1].sample, sysex.sample);
    EXPECT_EQ(output[1].bytes, sysex.bytes);
}
} // namespace noteweft
