#include "AlgorithmTestHelpers.h"

#include "algorithms/AlgorithmType.h"
#include "algorithms/RandomAlgorithm.h"
#include "engine/EngineSettings.h"
#include "random/HashRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace noteweft
{

namespace
{
using Notes = std::vector<int>;

const std::vector<std::int64_t> someKeys{0,
                                         1,
                                         -1,
                                         0x5eed,
                                         123456789012345,
                                         std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max()};

struct RandomTest : ::testing::Test
{
    RandomOptions parameters;
    TestedRandom random{parameters};

    /** The settings, and the algorithm back in its start state. */
    TestedRandom& startWith(std::int64_t key, bool replace)
    {
        parameters.key = key;
        parameters.replace = replace;
        random.startFresh();
        return random;
    }
};

Notes withoutSilentSteps(const Notes& notes)
{
    Notes sounding;
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(sounding), [](int n) { return n >= 0; });
    return sounding;
}

/** No step repeats the note of the step before; a silent step has nothing to avoid. */
void expectNoNoteTwiceInARow(const Notes& notes)
{
    for (std::size_t i = 1; i < notes.size(); ++i)
    {
        if (notes[i] >= 0)
        {
            ASSERT_NE(notes[i], notes[i - 1]) << "at step " << i;
        }
    }
}

/** Every run of chord-size sounding notes from the start holds each held note once. */
void expectWholeCycles(const Notes& sounding, const HeldNoteSet& chord)
{
    const auto n = static_cast<std::size_t>(chord.size());
    const Notes held(chord.begin(), chord.end());
    for (std::size_t start = 0; start + n <= sounding.size(); start += n)
    {
        Notes cycle(sounding.begin() + static_cast<std::ptrdiff_t>(start),
                    sounding.begin() + static_cast<std::ptrdiff_t>(start + n));
        std::sort(cycle.begin(), cycle.end());
        ASSERT_EQ(cycle, held) << "cycle starting at sounding note " << start;
    }
}

TEST_F(RandomTest, NothingHeldGivesNoNote)
{
    EXPECT_EQ(playSteps(startWith(7, false), HeldNoteSet{}, 0, 4), Notes(4, -1));
    EXPECT_EQ(playSteps(startWith(7, true), HeldNoteSet{}, 0, 4, false), Notes(4, -1));
}

TEST_F(RandomTest, ASingleHeldNoteSoundsAtEveryStep)
{
    for (const auto key : someKeys)
        for (const bool replace : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "key " << key << ", replace " << replace);
            EXPECT_EQ(playSteps(startWith(key, replace), makeChord({60}), 0, 16), Notes(16, 60));
        }
}

TEST_F(RandomTest, DealsEveryHeldNoteOncePerCycleWithoutRepeatingAcrossTheSeam)
{
    for (const int numNotes : {2, 3, 4, 7, HeldNoteSet::capacity})
        for (const auto key : someKeys)
        {
            SCOPED_TRACE(::testing::Message() << numNotes << " notes, key " << key);
            const auto chord = evenlySpacedChord(numNotes, 48, 3);
            const auto notes = playSteps(startWith(key, false), chord, -5, 6 * numNotes);
            const auto sounding = withoutSilentSteps(notes);

            ASSERT_GE(sounding.size(), static_cast<std::size_t>(5 * numNotes));
            expectWholeCycles(sounding, chord);
            expectNoNoteTwiceInARow(notes);
        }
}

TEST_F(RandomTest, WithReplaceNotesRepeatSoonerButNeverTwiceInARow)
{
    for (const auto key : someKeys)
    {
        SCOPED_TRACE(::testing::Message() << "key " << key);

        const auto pair = playSteps(startWith(key, true), makeChord({60, 64}), 0, 40);
        ASSERT_GE(withoutSilentSteps(pair).size(), 39u);
        expectNoNoteTwiceInARow(pair); // with two notes: strict alternation

        const auto chord = makeChord({60, 64, 67, 71});
        const auto notes = playSteps(startWith(key, true), chord, 0, 200);
        const auto sounding = withoutSilentSteps(notes);
        expectNoNoteTwiceInARow(notes);
        EXPECT_EQ(std::set<int>(sounding.begin(), sounding.end()), std::set<int>(chord.begin(), chord.end()));

        // Dealing cards would play the four notes in every group of four; drawing with
        // replacement must break that somewhere in 200 steps.
        bool sawRepeatWithinFour = false;
        for (std::size_t i = 0; i + 4 <= sounding.size(); i += 4)
            sawRepeatWithinFour |= std::set<int>(sounding.begin() + static_cast<std::ptrdiff_t>(i),
                                                 sounding.begin() + static_cast<std::ptrdiff_t>(i + 4))
                                       .size() < 4;
        EXPECT_TRUE(sawRepeatWithinFour);
    }
}

TEST_F(RandomTest, SameKeyChordAndStepsReproduceTheNotesAndAnotherKeyChangesThem)
{
    const auto chord = makeChord({60, 62, 64, 65, 67, 69});
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE(::testing::Message() << "replace " << replace);
        const auto first = playSteps(startWith(0x5eed, replace), chord, 100, 48);

        RandomOptions otherParameters;
        otherParameters.key = 0x5eed;
        otherParameters.replace = replace;
        TestedRandom otherInstance{otherParameters};
        EXPECT_EQ(playSteps(otherInstance, chord, 100, 48), first);

        for (const auto key : someKeys)
        {
            if (key != 0x5eed)
            {
                EXPECT_NE(playSteps(startWith(key, replace), chord, 100, 48), first) << "key " << key;
            }
        }
    }
}

TEST_F(RandomTest, NewKeyChangesTheChoicesFromTheNextNoteWithinTheCycle)
{
    const auto chord = makeChord({60, 62, 64, 65, 67, 69});
    int changedChoices = 0;
    for (const auto newKey : someKeys)
    {
        SCOPED_TRACE(::testing::Message() << "new key " << newKey);
        const auto withOldKey = playSteps(startWith(0x5eed, false), chord, 0, 6);
        auto notes = playSteps(startWith(0x5eed, false), chord, 0, 3);

        parameters.key = newKey;
        const auto rest = playSteps(random, chord, 3, 3, false);
        notes.insert(notes.end(), rest.begin(), rest.end());

        expectWholeCycles(withoutSilentSteps(notes), chord); // the cycle in progress carries on
        changedChoices += rest != Notes(withOldKey.begin() + 3, withOldKey.end()) ? 1 : 0;
    }
    EXPECT_GT(changedChoices, 0);
}

TEST_F(RandomTest, TurningReplaceOnMidCycleAlternatesTheNotesLeftUntilTheChordChanges)
{
    const auto chord = makeChord({60, 64, 67});
    for (const auto key : someKeys)
    {
        SCOPED_TRACE(::testing::Message() << "key " << key);
        const int first = playSteps(startWith(key, false), chord, 0, 1)[0];

        parameters.replace = true;
        const auto rest = playSteps(random, chord, 1, 20, false);
        EXPECT_EQ(std::count(rest.begin(), rest.end(), first), 0);
        expectNoNoteTwiceInARow(rest);

        // A chord change refills the pool: all three notes take part again.
        const auto after = playSteps(random, chord, 21, 30, true);
        EXPECT_EQ(std::set<int>(after.begin(), after.end()), std::set<int>(chord.begin(), chord.end()));
    }
}

TEST_F(RandomTest, AddedNoteStartsANewCycleThatAvoidsTheNoteJustPlayed)
{
    const auto triad = makeChord({60, 64, 67});
    const auto seventh = makeChord({60, 64, 67, 70});
    for (const auto key : someKeys)
    {
        SCOPED_TRACE(::testing::Message() << "key " << key);
        auto notes = playSteps(startWith(key, false), triad, 0, 2);
        const auto rest = playSteps(random, seventh, 2, 12);
        notes.insert(notes.end(), rest.begin(), rest.end());

        expectNoNoteTwiceInARow(notes);
        const auto sounding = withoutSilentSteps(notes);
        expectWholeCycles(Notes(sounding.begin() + 2, sounding.end()), seventh);
    }
}

TEST_F(RandomTest, ReleaseForgetsTheLastNoteOnlyWhenAStepFellDueInBetween)
{
    const auto chord = makeChord({60, 64, 67});
    int freshStartsOnTheSameNote = 0;
    for (const auto key : someKeys)
        for (int releaseStep = 1; releaseStep < 12; ++releaseStep)
        {
            SCOPED_TRACE(::testing::Message() << "key " << key << ", release at " << releaseStep);

            // Re-pressed before a step fell due: the last note is still avoided.
            const int lastBeforeRelease = playSteps(startWith(key, false), chord, 0, releaseStep).back();
            EXPECT_NE(random.getNextNote(releaseStep, chord, true), lastBeforeRelease);

            // A step fell due with nothing held: the new chord starts as on a fresh object.
            playSteps(startWith(key, false), chord, 0, releaseStep);
            random.reset();
            const auto afterRelease = playSteps(random, chord, releaseStep + 1, 6);

            RandomOptions freshParameters;
            freshParameters.key = key;
            TestedRandom fresh{freshParameters};
            EXPECT_EQ(afterRelease, playSteps(fresh, chord, releaseStep + 1, 6));
            freshStartsOnTheSameNote += afterRelease[0] == lastBeforeRelease ? 1 : 0;
        }
    EXPECT_GT(freshStartsOnTheSameNote, 0); // so the comparison above would see a kept last note
}

/** A key and step whose first 20 "Note" draws over a two-note pool all pick the same index
    (found by searching the steps from 1000 up for this key). */
constexpr std::int64_t silentKey = 0x5eed;
constexpr double silentStep = 114821.0;

int forcedIndexOfSilentStep()
{
    auto draws = hashRandom("Note", silentKey, silentStep);
    const int index = draws.nextInt(2);
    for (int i = 1; i < RandomAlgorithm::maxDraws; ++i)
        if (draws.nextInt(2) != index)
            return -1;
    return index;
}

TEST_F(RandomTest, StepIsSilentWhenEveryDrawHitsTheNoteJustPlayed)
{
    const int forcedIndex = forcedIndexOfSilentStep();
    ASSERT_GE(forcedIndex, 0) << "the fixture's key and step no longer force the draws";
    const auto chord = makeChord({60, 64});
    const int avoided = chord[forcedIndex];
    const int other = chord[1 - forcedIndex];

    // Replace on: the previous note is the one every draw picks.
    auto& withReplace = startWith(silentKey, true);
    int step = 0;
    while (withReplace.getNextNote(step, chord, step == 0) != avoided)
        ++step;
    EXPECT_EQ(withReplace.getNextNote(silentStep, chord, false), -1);
    // The silence leaves no note to avoid: a later step whose first draw picks the note from
    // before the silence plays it.
    double nextStep = silentStep + 1;
    while (hashRandom("Note", silentKey, nextStep).nextInt(2) != forcedIndex)
        ++nextStep;
    EXPECT_EQ(withReplace.getNextNote(nextStep, chord, false), avoided);

    // Replace off: the first step of the second cycle must avoid the note that ended the
    // first; when it cannot, the cycle starts one step later with a full pool.
    auto& dealing = startWith(silentKey, false);
    step = 0;
    while (true)
    {
        dealing.startFresh();
        const auto firstCycle = playSteps(dealing, chord, step, 2);
        if (firstCycle == Notes{other, avoided})
            break;
        ++step;
    }
    EXPECT_EQ(dealing.getNextNote(silentStep, chord, false), -1);
    const auto nextCycle = playSteps(dealing, chord, static_cast<int>(silentStep) + 1, 2, false);
    expectWholeCycles(nextCycle, chord);
}

TEST_F(RandomTest, StartFreshBehavesLikeANewObject)
{
    const auto chord = makeChord({60, 64, 67, 71});
    playSteps(startWith(99, false), chord, 0, 3);
    random.startFresh();

    RandomOptions freshParameters;
    freshParameters.key = 99;
    TestedRandom fresh{freshParameters};
    EXPECT_EQ(playSteps(random, chord, 3, 12, false), playSteps(fresh, chord, 3, 12, false));
    EXPECT_EQ(random.getType(), AlgorithmType::Random);
}
} // namespace
} // namespace noteweft
