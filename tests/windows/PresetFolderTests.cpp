// The player's presets on Windows: the folder under %APPDATA% (here the throwaway Wine
// prefix's), and a preset saved there loading back exactly.
#include "plugin/PluginProcessor.h"
#include "plugin/Presets.h"

#include <gtest/gtest.h>

namespace noteweft
{

namespace
{
// Serialises the processor's whole state so that two processors can be compared byte for byte.
juce::MemoryBlock stateOf(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}
} // namespace

TEST(WindowsPresets, SavedUnderAppDataAndLoadedBackExactly)
{
    const auto appData = juce::SystemStats::getEnvironmentVariable("APPDATA", {});
    ASSERT_TRUE(appData.isNotEmpty());
    const auto folder = Presets::userFolder();
    EXPECT_EQ(folder, juce::File(appData).getChildFile("Quillmark\\Noteweft\\Presets"));

    PluginProcessor source;
    ASSERT_TRUE(Presets::loadFactory(source.getParameterSet(), "Steps with Rests and Ties"));
    auto* gate = source.getParameterSet().gate;
    // The gate goes to 70 in its own units, converted to the normalised value the host would send,
    // so the saved state differs from the factory preset and a match below shows that the file
    // carried the edit.
    gate->setValueNotifyingHost(gate->convertTo0to1(70.0f));
    const auto file = folder.getChildFile(juce::String("Windows Test") + Presets::fileExtension);
    juce::String error;
    ASSERT_TRUE(Presets::saveFile(source.getParameterSet(), file, error)) << error;

    PluginProcessor loaded;
    ASSERT_TRUE(Presets::loadFile(loaded.getParameterSet(), file, error)) << error;
    EXPECT_EQ(stateOf(loaded), stateOf(source));
    EXPECT_EQ(loaded.getParameterSet().presetName.toString(), "Windows Test");

    // A file that is not a preset changes nothing.
    const auto foreign = folder.getChildFile(juce::String("foreign") + Presets::fileExtension);
    // The file has the preset extension but HTML content, so only its contents can make the load
    // fail.
    ASSERT_TRUE(foreign.replaceWithText("<html/>"));
    const auto before = stateOf(loaded);
    EXPECT_FALSE(Presets::loadFile(loaded.getParameterSet(), foreign, error));
    EXPECT_TRUE(error.contains("not a Noteweft preset")) << error;
    EXPECT_EQ(stateOf(loaded), before);
    // Two levels above Presets is the Quillmark folder under APPDATA, so both test files and the
    // folders created for them are removed.
    folder.getParentDirectory().getParentDirectory().deleteRecursively();
}
} // namespace noteweft
