// Presets in noteweft-render: each factory preset plays what its name promises, and a preset
// comes between a saved state and the options.
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace noteweft
{

namespace
{
/** The notes of one bar of a render of the progression (C, A minor, F, G, a bar each). */
std::vector<PlayedNote> inBar(const std::vector<PlayedNote>& notes, int barIndex)
{
    // Keeps notes whose start lies in the half-open range from barIndex * bar up to but not
    // including the next bar's first tick, so a note on that first tick belongs to the next bar;
    // the input order is kept.
    std::vector<PlayedNote> result;
    for (const auto& n : notes)
        if (n.tick >= barIndex * bar && n.tick < (barIndex + 1) * bar)
            result.push_back(n);
    return result;
}

/** Every note of the notes' first `count` is one of `chord`, each once. */
bool dealsTheChord(const std::vector<PlayedNote>& notes, std::size_t first, std::vector<int> chord)
{
    // Too few notes to fill the window means the chord was not dealt, rather than an out-of-range
    // read.
    if (notes.size() < first + chord.size())
        return false;
    // Both sides are sorted before comparing, so order within the window is free, but a repeated
    // pitch or a missing one fails. For example, with first 4 and progressionC, notes 4 to 7 must
    // be 60, 64, 67 and 72 in any order.
    std::vector<int> played;
    for (std::size_t i = first; i < first + chord.size(); ++i)
        played.push_back(notes[i].note);
    std::sort(played.begin(), played.end());
    std::sort(chord.begin(), chord.end());
    return played == chord;
}

// True when note i starts exactly at i * step, so the first note is on tick 0, no step is skipped
// and no two notes share a start. An empty list is false, so a render that played nothing cannot
// pass.
bool evenSteps(const std::vector<PlayedNote>& notes, double step)
{
    // Ticks are compared with exact double equality, so an offset or swung start fails.
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].tick != static_cast<double>(i) * step)
            return false;
    return !notes.empty();
}

// The first bar's chord of the progression, as the pitches a render of it deals.
const std::vector<int> progressionC{60, 64, 67, 72};
// The second bar's chord, used to check that the notes follow the chord change.
const std::vector<int> progressionAm{57, 60, 64, 69};
// Integer division of eighth.
constexpr int sixteenth = eighth / 2;

// One row of the table: the factory preset's name, the promise shown in the failure trace, and the
// check of that promise.
struct PresetCase
{
    // Must match a line of --list-presets exactly, in the same place in the list.
    const char* name;
    const char* promise;
    // Gets the whole render and its first bar. Checks that need later bars or the tail use the
    // first argument.
    std::function<bool(const std::vector<PlayedNote>& all, const std::vector<PlayedNote>& firstBar)> holds;
};
} // namespace

TEST_F(RenderTest, EachFactoryPresetPlaysWhatItsNamePromises)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");
    // The rows are in the order --list-presets prints, which the comparison of the two name lists
    // below requires.
    const std::vector<PresetCase> cases{
        {"Init", "Random in eighths, dealing each chord",
         [](const auto&, const auto& b)
         { return evenSteps(b, eighth) && dealsTheChord(b, 0, progressionC); }},
        {"Up in Eighths", "Linear up in eighths",
         [](const auto&, const auto& b)
         { return evenSteps(b, eighth) && pitches(b) == std::vector<int>{60, 64, 67, 72, 60, 64, 67, 72}; }},
        {"Down in Sixteenths", "Linear down in sixteenths",
         [](const auto&, const auto& b)
         {
             // Sixteen sixteenths in the bar: the chord from the top down, four times.
             return evenSteps(b, sixteenth) && pitches(b) == std::vector<int>{72, 67, 64, 60, 72, 67, 64, 60,
                                                                              72, 67, 64, 60, 72, 67, 64, 60};
         }},
        {"Zigzag over Two Octaves", "up two octaves, then turning down",
         [](const auto&, const auto& b)
         {
             // The pattern starts on 60 and peaks two octaves up at 84. The note after the peak
             // must lie strictly between 60 and 84, so the line turns back down before it reaches
             // the bottom.
             const auto p = pitches(b);
             const auto top = std::max_element(p.begin(), p.end());
             return evenSteps(b, sixteenth) && p.front() == 60 && *top == 84 && top + 1 != p.end() &&
                    *(top + 1) < 84 && *(top + 1) > 60;
         }},
        {"As Played", "the keys' order, each chord's notes once in turn",
         [](const auto& all, const auto& b)
         {
             // The second bar is checked against A minor, so the dealt notes follow the chord
             // change into the next bar.
             return evenSteps(b, eighth) && dealsTheChord(b, 0, progressionC) &&
                    dealsTheChord(inBar(all, 1), 0, progressionAm);
         }},
        {"Random Dealt Sixteenths", "Random in sixteenths, dealing each chord",
         [](const auto&, const auto& b)
         {
             // Windows at 0, 4 and 8 must each hold the whole chord, so each group of four
             // sixteenths deals it again.
             return evenSteps(b, sixteenth) && dealsTheChord(b, 0, progressionC) &&
                    dealsTheChord(b, 4, progressionC) && dealsTheChord(b, 8, progressionC);
         }},
        {"Random with Repeats", "never a note twice in a row; varied velocity",
         [](const auto& all, const auto&)
         {
             // Collects velocities over the whole render to show that they vary.
             std::set<int> velocities;
             for (std::size_t i = 0; i < all.size(); ++i)
             {
                 velocities.insert(all[i].velocity);
                 // Repeats are checked only for notes that start before the end of the fourth bar.
                 if (i > 0 && all[i].note == all[i - 1].note && all[i].tick < 4 * bar)
                     return false;
             }
             // More than 32 notes and more than three distinct velocities rule out a short or flat
             // render.
             return all.size() > 32 && velocities.size() > 3;
         }},
        {"Spiral In from the Bottom", "bottom, top, then inwards",
         [](const auto&, const auto& b)
         { return evenSteps(b, eighth) && pitches(b) == std::vector<int>{60, 72, 64, 67, 60, 72, 64, 67}; }},
        {"Spiral Out over Three Octaves", "from the middle out, over three octaves",
         [](const auto&, const auto& b)
         {
             // The range must reach exactly 60 and 96, three octaves. Starting on neither end
             // shows that the spiral begins inside the range.
             const auto p = pitches(b);
             return evenSteps(b, sixteenth) && p.front() != 60 && p.front() != 96 &&
                    *std::max_element(p.begin(), p.end()) == 96 &&
                    *std::min_element(p.begin(), p.end()) == 60;
         }},
        {"Swung Sixteenths", "every second sixteenth late",
         [](const auto&, const auto& b)
         { return b.size() == 16 && b[0].tick == 0 && b[1].tick > sixteenth && b[2].tick == 2 * sixteenth; }},
        {"Latched Chord", "goes on playing after the keys are up",
         [](const auto& all, const auto&) { return !all.empty() && all.back().tick >= 4 * bar + eighth; }},
        {"Six Steps a Bar", "six steps to the bar",
         [](const auto&, const auto& b) { return evenSteps(b, bar / 6.0) && b.size() == 6; }},
        {"Every 300 ms", "a step every 300 ms (288 ticks at 120 BPM)",
         [](const auto&, const auto& b) { return b.size() > 1 && b[1].tick == 288 && b[2].tick == 576; }},
        {"Steps with Rests and Ties", "x-xx~x-x: rests on 2 and 7, the fourth step tied on",
         [](const auto&, const auto& b)
         {
             // Pattern x-xx~x-x over eight sixteenths, twice in the bar. Steps 1 and 6 (from zero)
             // are rests, and step 4 ties onto step 3. That leaves starts 0, 2, 3, 5, 7 and the
             // same again plus 8, ten notes in all.
             std::vector<double> starts;
             for (const auto& n : b)
                 starts.push_back(n.tick);
             const std::vector<double> expected{0,
                                                2 * sixteenth,
                                                3 * sixteenth,
                                                5 * sixteenth,
                                                7 * sixteenth,
                                                8 * sixteenth,
                                                10 * sixteenth,
                                                11 * sixteenth,
                                                13 * sixteenth,
                                                15 * sixteenth};
             // b[2] is the note on step 3, held through the tied step 4, so it lasts two
             // sixteenths. An untied note fills its single step.
             return starts == expected && b[2].length == 2 * sixteenth && b[0].length == sixteenth;
         }},
        {"Accents in Four", "levels 100, 50, 75, 50 of velocity 100, half-step notes",
         [](const auto&, const auto& b)
         {
             // Only the first four notes are taken. The guard on b.size() keeps a short render
             // from being read past its end.
             std::vector<int> velocities;
             for (std::size_t i = 0; i < 4 && i < b.size(); ++i)
                 velocities.push_back(b[i].velocity);
             return evenSteps(b, sixteenth) && velocities == std::vector<int>{100, 50, 75, 50} &&
                    b[0].length == sixteenth / 2;
         }},
        {"Velocity from the Keys", "the keys' velocity (96), not the slider's",
         [](const auto& all, const auto&)
         {
             // Every note, not only the first bar, must carry the input's velocity.
             return !all.empty() &&
                    std::all_of(all.begin(), all.end(), [](const auto& n) { return n.velocity == 96; });
         }},
        // The lanes: ratchets, pitch offsets, chord steps and lanes of lengths of their own.
        {"Trance Ratchets", "sixteenths, the third and seventh of every eight repeated 2 and 4 times",
         [](const auto&, const auto& b)
         {
             // Per eight steps, step 2 plays twice (starts 2 and 2.5) and step 6 plays four times
             // (6, 6.25, 6.5, 6.75). That gives 12 notes per eight steps and 24 in the bar. b[8]
             // is the second quarter-step repeat, whose length is compared with sixteenth * 3 /
             // 20.
             return b.size() == 24 && b[2].tick == 2 * sixteenth && b[3].tick == 2.5 * sixteenth &&
                    b[8].tick == 6.25 * sixteenth && b[8].length == sixteenth * 3 / 20;
         }},
        {"Octave-Jumping Bass", "C E G C moved 0, +12, 0, -12",
         [](const auto&, const auto& b)
         {
             // The pitches 60, 64, 67, 72 with offsets 0, +12, 0, -12 give 60, 76, 67, 60. A
             // length lane of its own makes the first three steps half, seven tenths and all of a
             // sixteenth.
             return evenSteps(b, sixteenth) &&
                    pitches(b) ==
                        std::vector<int>{60, 76, 67, 60, 60, 76, 67, 60, 60, 76, 67, 60, 60, 76, 67, 60} &&
                    b[0].length == sixteenth / 2 && b[1].length == sixteenth * 7 / 10 &&
                    b[2].length == sixteenth;
         }},
        {"Chord Stabs", "the whole chord on steps 1, 4 and 7 of eight",
         [](const auto&, const auto& b)
         {
             // Chord notes that share a tick collapse into one start, so six stabs on steps 0, 3,
             // 6, 8, 11 and 14 give six starts.
             const auto p = pitches(b);
             std::vector<double> starts;
             for (const auto& n : b)
                 if (starts.empty() || starts.back() != n.tick)
                     starts.push_back(n.tick);
             // Six stabs of four notes make 24. The first stab lists its notes in ascending order,
             // and b[4], the first note of the second stab, must have velocity 80.
             return b.size() == 24 &&
                    starts ==
                        std::vector<double>{
                            0, 3 * sixteenth, 6 * sixteenth, 8 * sixteenth, 11 * sixteenth, 14 * sixteenth} &&
                    std::vector<int>(p.begin(), p.begin() + 4) == std::vector<int>{60, 64, 67, 72} &&
                    b[4].velocity == 80;
         }},
        {"Five against Seven", "a repeat every fifth step, an offset on the third and sixth of seven",
         [](const auto&, const auto& b)
         {
             // Steps 0, 5, 10 and 15 are each played twice, giving 16 + 4 = 20 notes, with b[1] as
             // step 0's repeat half a step in. The extra note shifts the indexes by one: p[3] is
             // step 2 and p[6] is step 5, the third and sixth of seven, where the offsets apply.
             // b[6] and b[7] are step 5 and its repeat.
             const auto p = pitches(b);
             return b.size() == 20 && b[1].tick == 0.5 * sixteenth && p[3] == 79 && p[6] == 71 &&
                    b[6].tick == 5 * sixteenth && b[7].tick == 5.5 * sixteenth;
         }},
    };

    // Prints one preset name per line on stdout.
    const auto listed = runRender({"--list-presets"});
    ASSERT_EQ(listed.exitCode, 0);
    juce::StringArray names;
    // trimEnd drops the final newline, so the list gets no empty last entry.
    names.addLines(listed.output.trimEnd());
    juce::StringArray tested;
    for (const auto& c : cases)
        tested.add(c.name);
    // StringArray equality is order-sensitive, so a preset added, dropped or reordered fails here.
    EXPECT_EQ(names, tested) << "every factory preset has a line in the table, in menu order";

    for (const auto& c : cases)
    {
        // Tags every failure below with the preset and its promise.
        SCOPED_TRACE(juce::String(c.name) + ": " + c.promise);
        const auto notes = notesIn(render(input, "preset.mid", {"--preset", c.name}));
        // On failure, prints the first bar's pitches.
        EXPECT_TRUE(c.holds(notes, inBar(notes, 0)))
            << "bar 1: " << ::testing::PrintToString(pitches(inBar(notes, 0)));
    }
}

// Checks the order in which settings are applied: a saved state first, then the preset on top of
// it, then command-line options on top of both.
TEST_F(RenderTest, APresetComesAfterTheStateAndBeforeTheOptions)
{
    const auto input = juce::File(NOTEWEFT_EXAMPLES_DIR).getChildFile("progression.mid");

    // The preset overrides a state; --direction and --set override the preset.
    const auto state = path("state.bin");
    // Saves a state with a different order, spiral, that the preset must then replace.
    ASSERT_EQ(runRender({"--save-state", state.getFullPathName(), "--algorithm", "spiral"}).exitCode, 0);
    const auto up =
        notesIn(render(input, "up.mid", {"--state", state.getFullPathName(), "--preset", "Up in Eighths"}));
    EXPECT_EQ(pitches(inBar(up, 0)), (std::vector<int>{60, 64, 67, 72, 60, 64, 67, 72}));
    // The preset alone would play eight ascending eighths. --direction turns it down and speed=1/4
    // leaves four notes in the bar.
    const auto down = notesIn(render(
        input, "down.mid", {"--preset", "Up in Eighths", "--direction", "down", "--set", "speed=1/4"}));
    EXPECT_EQ(pitches(inBar(down, 0)), (std::vector<int>{72, 67, 64, 60}));

    // A preset file saved by the plug-in plays as the preset it was saved from.
    const auto saved = path("saved.bin");
    ASSERT_EQ(runRender({"--save-state", saved.getFullPathName(), "--preset", "Steps with Rests and Ties"})
                  .exitCode,
              0);
    // A saved state is binary-wrapped XML. getXmlFromBinary unwraps it, and the text is written as
    // a .noteweft file, the form --preset reads from a path.
    juce::MemoryBlock block;
    ASSERT_TRUE(saved.loadFileAsData(block));
    const auto document = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    ASSERT_NE(document, nullptr);
    const auto file = path("Mine.noteweft");
    ASSERT_TRUE(file.replaceWithText(document->toString()));
    const auto fromFactory = notesIn(render(input, "factory.mid", {"--preset", "Steps with Rests and Ties"}));
    const auto fromFile = notesIn(render(input, "file.mid", {"--preset", file.getFullPathName()}));
    // Pitches and count are compared rather than bytes, since only the music is expected to match.
    EXPECT_EQ(pitches(fromFile), pitches(fromFactory));
    EXPECT_EQ(fromFile.size(), fromFactory.size());

    // An unknown name or a file that is not a preset is a one-line error.
    const auto foreign = path("foreign.noteweft");
    ASSERT_TRUE(foreign.replaceWithText("<html/>"));
    // Names are matched case-sensitively, so "init" is not "Init". Also checks an XML file with
    // the wrong root.
    for (const auto& [given, reason] :
         {std::pair<juce::String, const char*>{"init", "neither a factory preset"},
          {foreign.getFullPathName(), "not a Noteweft preset"}})
    {
        // true asks for stderr, where the error line goes.
        const auto run = runRender(
            {input.getFullPathName(), "-o", path("x.mid").getFullPathName(), "--preset", given}, true);
        EXPECT_EQ(run.exitCode, 1) << given;
        EXPECT_TRUE(run.output.contains(reason)) << run.output;
        // A refused preset must leave no output file behind.
        EXPECT_FALSE(path("x.mid").exists());
    }
}
} // namespace noteweft
