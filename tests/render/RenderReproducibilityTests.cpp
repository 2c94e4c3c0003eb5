// The same inputs give noteweft-render's same bytes: run again, against the baseline, through
// every way of running the plug-in and on standard output.
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace noteweft
{

TEST_F(RenderTest, SameInputsGiveTheSameBytes)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    const juce::StringArray options{
        "--set", "velocity_range=30", "--set", "gate_range=40", "--set", "timing_delay=20",
        "--set", "probability=80",    "--key", "12345"};

    auto withPng = [&](const char* name)
    {
        auto arguments = options;
        arguments.addArray({"--png", path(juce::String(name) + ".png").getFullPathName()});
        return render(input, juce::String(name) + ".mid", arguments);
    };
    const auto first = withPng("first");
    const auto second = withPng("second");

    juce::MemoryBlock a, b, pngA, pngB;
    ASSERT_TRUE(first.loadFileAsData(a) && second.loadFileAsData(b));
    ASSERT_TRUE(path("first.png").loadFileAsData(pngA) && path("second.png").loadFileAsData(pngB));
    EXPECT_GT(notesIn(first).size(), 20u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(pngA == pngB);
    EXPECT_NE(juce::ImageFileFormat::loadFrom(path("first.png")).getWidth(), 0);
}

TEST_F(RenderTest, ExamplesRenderAsTheBaselineDoes)
{
    // Every example under every named row of settings.txt gives the bytes the baseline holds
    // (tests/render/baseline/make-baseline.sh wrote them with a known-good build): the music
    // stays the same through changes that are not meant to change it.
    const juce::File baseline(NOTEWEFT_RENDER_BASELINE_DIR);
    juce::StringArray rows;
    rows.addLines(baseline.getChildFile("settings.txt").loadFileAsString());
    int compared = 0;
    for (const auto& row : rows)
    {
        if (row.trim().isEmpty() || row.startsWithChar('#'))
            continue;
        juce::StringArray words;
        words.addTokens(row, " ", "");
        words.removeEmptyStrings();
        const auto name = words[0];
        words.remove(0);
        for (auto& word : words) // @FILE: a file of the baseline folder
            if (word.startsWithChar('@'))
                word = baseline.getChildFile(word.substring(1)).getFullPathName();
        for (const auto& example :
             juce::File(NOTEWEFT_EXAMPLES_DIR).findChildFiles(juce::File::findFiles, false, "*.mid"))
        {
            const auto fileName = example.getFileNameWithoutExtension() + "--" + name + ".mid";
            SCOPED_TRACE(fileName);
            juce::MemoryBlock expected, actual;
            ASSERT_TRUE(baseline.getChildFile(fileName).loadFileAsData(expected));
            ASSERT_TRUE(render(example, fileName, words).loadFileAsData(actual));
            EXPECT_TRUE(actual == expected);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 32);
}

TEST_F(RenderTest, EveryWayOfRunningThePluginGivesTheSameFile)
{
    const juce::File vst3(NOTEWEFT_TEST_VST3_BUNDLE);
    const juce::File lv2(NOTEWEFT_TEST_LV2_BUNDLE);
    ASSERT_TRUE(vst3.isDirectory() && lv2.isDirectory());
    // C major, then D minor from the middle of the second bar (no note shared between them).
    const auto input =
        write("change.mid", chordFile({{0, cMajor}, {6 * ticksPerQuarter, {62, 65, 69}}}, 3 * bar));
    // A choice set by its name reaches the LV2 as the choice named (its scale point's value).
    const juce::StringArray options{"--spiral", "inout",       "--set", "gate=50",
                                    "--set",    "velocity=90", "--set", "speed=1/16"};

    juce::MemoryBlock builtInBytes;
    ASSERT_TRUE(render(input, "built-in.mid", options).loadFileAsData(builtInBytes));
    EXPECT_EQ(notesIn(path("built-in.mid")).size(), 48u);
    for (const auto& bundle : {vst3, lv2})
    {
        SCOPED_TRACE(bundle.getFileName());
        auto bundleOptions = options;
        bundleOptions.addArray({"--plugin", bundle.getFullPathName()});
        juce::MemoryBlock bytes;
        ASSERT_TRUE(render(input, "bundle.mid", bundleOptions).loadFileAsData(bytes));
        EXPECT_TRUE(bytes == builtInBytes);
    }
}

TEST_F(RenderTest, StandardOutputGetsTheSameFile)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    juce::MemoryBlock fromFile;
    ASSERT_TRUE(render(input, "file.mid", {"--key", "3"}).loadFileAsData(fromFile));
    int exitCode = -1;
    const auto fromStandardOutput =
        runRenderForBytes({input.getFullPathName(), "-o", "-", "--key", "3"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(fromStandardOutput == fromFile) << "the summary goes to stderr";
}
} // namespace noteweft
