// The lanes beside the step pattern in the engine: ratchets, pitch offsets, per-step gates,
// chord steps and lanes of lengths of their own.

#include "EngineRig.h"
#include "engine/StepPatternText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace noteweft
{

namespace
{
constexpr int sixteenth = 4;               // index of "1/16" among the note values
constexpr std::int64_t stepSamples = 6000; // a sixteenth at 120 BPM and 48 kHz
// 16 sixteenths of 6000 samples: a bar is 96000 samples, two seconds at 48 kHz.
constexpr std::int64_t barSamples = 16 * stepSamples;

using Lane = StepPatternText::Lane;

/** A pattern of the given steps (all of them in use) and lanes, each lane as long as its
    text; an empty lane text leaves the lane as a new pattern has it. */
struct Lanes
{
    // A single played step: with the pattern length set to 1, every step sounds unless a lane
    // changes it.
    std::string steps = "x";
    std::string ratchets;
    std::string offsets;
    std::string gates;
};

// Reads the step text, then each non-empty lane text, into one pattern. Each lane's length is set
// to the number of entries read, so "1,2,1" makes a ratchet lane of three steps that wraps on its
// own, whatever the pattern length.
void useLanes(EngineRig& rig, const Lanes& lanes)
{
    StepPattern pattern;
    const auto steps = StepPatternText::readSteps(lanes.steps, pattern);
    EXPECT_TRUE(steps.error.empty()) << lanes.steps;
    // The references bind to the members of `lanes`, which outlives the loop that reads them.
    const std::pair<const std::string&, Lane> texts[] = {
        {lanes.ratchets, Lane::ratchets}, {lanes.offsets, Lane::offsets}, {lanes.gates, Lane::gates}};
    for (const auto& [text, lane] : texts)
        if (!text.empty())
        {
            const auto read = StepPatternText::readLane(text, lane, pattern);
            EXPECT_TRUE(read.error.empty()) << text << ": " << read.error;
            // Without this the lane would keep the length of a new pattern, and only the entries
            // read would differ from it.
            StepPatternText::setLaneLength(pattern, lane, read.count);
        }
    rig.settings.speedIndex = sixteenth;
    rig.settings.pattern = pattern;
    // The pattern length comes from the step text, so the default "x" gives a pattern of one step.
    rig.settings.patternLength = steps.count;
}

/** A note as steps: where it starts and how long it lasts, in sixteenths. */
struct Timed
{
    double on;
    double length;
    int note;
    // An exact comparison of doubles: the tests either round both sides to the sample first or
    // store whole sample counts in these fields.
    bool operator==(const Timed& other) const
    {
        return on == other.on && length == other.length && note == other.note;
    }
};

// Lets gtest print a Timed in a failure message, e.g. "{1.5 +0.5 #60}".
std::ostream& operator<<(std::ostream& stream, const Timed& timed)
{
    return stream << "{" << timed.on << " +" << timed.length << " #" << timed.note << "}";
}

// Keeps the notes starting before `until` and divides their samples by 6000. A note on at 9000
// lasting 3000 samples becomes {1.5 +0.5}.
std::vector<Timed> inSteps(const std::vector<PlayedNote>& notes, std::int64_t until)
{
    std::vector<Timed> result;
    for (const auto& note : notes)
        if (note.on < until)
            result.push_back({double(note.on) / stepSamples, double(note.length()) / stepSamples, note.note});
    return result;
}
} // namespace

// The lane lengths 3, 5 and 32 differ, so a lane indexed by another lane's length shows up. The
// steps include negatives, values far beyond exact integer doubles, NaN and infinity.
TEST(StepLanes, EachLanesStepIsTheStepModuloItsLengthAsThePatternsIs)
{
    StepPattern pattern;
    pattern.ratchetLength = 3;
    pattern.offsetLength = 5;
    pattern.gateLength = 32;
    for (const double step :
         {0.0, 4.0, -1.0, -7.0, 104.0, 1.0e12 + 3.0, -1.0e15 - 1.0, 3.9e18, 5.0e18, -5.0e18,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        const auto lanes = pattern.laneStepsOf(step);
        EXPECT_EQ(lanes.ratchet, StepPattern::indexOfStep(step, 3)) << step;
        EXPECT_EQ(lanes.offset, StepPattern::indexOfStep(step, 5)) << step;
        EXPECT_EQ(lanes.gate, StepPattern::indexOfStep(step, 32)) << step;
    }
}

TEST(StepLanes, RatchetsRepeatAPlayedStepEvenlyWithinIt)
{
    struct Row
    {
        const char* name;
        Lanes lanes;
        float gate;
        // Worked example: "1,2,1,4" gives step 1 two half-step notes at 1 and 1.5, and step 3 four
        // quarter-step notes. With Gate at 50 % and two repeats, each repeat lasts half of its
        // half step, 0.25.
        std::vector<Timed> firstBeat; // the notes starting in the first four steps
    };
    const Row rows[] = {
        {"two and four repeats",
         {"x", "1,2,1,4"},
         100.0f,
         {{0, 1, 60},
          {1, 0.5, 60},
          {1.5, 0.5, 60},
          {2, 1, 60},
          {3, 0.25, 60},
          {3.25, 0.25, 60},
          {3.5, 0.25, 60},
          {3.75, 0.25, 60}}},
        {"each repeat takes its share of the gate",
         {"x", "2"},
         50.0f,
         {{0, 0.25, 60},
          {0.5, 0.25, 60},
          {1, 0.25, 60},
          {1.5, 0.25, 60},
          {2, 0.25, 60},
          {2.5, 0.25, 60},
          {3, 0.25, 60},
          {3.5, 0.25, 60}}},
        {"a tie extends the last repeat",
         {"x~xx", "2,1,1,3"},
         100.0f,
         {{0, 0.5, 60},
          {0.5, 1.5, 60},
          {2, 1, 60},
          {3, 1.0 / 3, 60},
          {3 + 1.0 / 3, 1.0 / 3, 60},
          {3 + 2.0 / 3, 1.0 / 3, 60}}},
        {"a rest stays silent whatever its ratchet",
         {"x-", "3,4"},
         100.0f,
         {{0, 1.0 / 3, 60},
          {1.0 / 3, 1.0 / 3, 60},
          {2.0 / 3, 1.0 / 3, 60},
          {2, 1.0 / 3, 60},
          {2 + 1.0 / 3, 1.0 / 3, 60},
          {2 + 2.0 / 3, 1.0 / 3, 60}}},
    };
    // In the tie row, step 0's second repeat runs from 0.5 over the tied step 1 to 2.0, a length
    // of 1.5.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        useLanes(rig, row.lanes);
        rig.settings.gate = row.gate;
        rig.press(0, {60});
        rig.runUntil(barSamples, 512);
        auto notes = inSteps(rig.notes(), 4 * stepSamples);
        // Repeats of thirds land on whole samples: compare to the sample.
        for (auto& note : notes)
        {
            // The played notes are rounded to the nearest whole sample before comparing.
            note.on = std::round(note.on * stepSamples) / stepSamples;
            note.length = std::round(note.length * stepSamples) / stepSamples;
        }
        auto expected = row.firstBeat;
        for (auto& note : expected)
        {
            // A third of a step is 2000 samples. 1/3 * 6000 may land just below 2000 in doubles,
            // and the small epsilon keeps the floor on 2000.
            note.on = std::floor(note.on * stepSamples + 1e-6) / stepSamples;
            note.length = std::round(note.length * stepSamples) / stepSamples;
        }
        ASSERT_EQ(notes.size(), expected.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].note, expected[i].note) << i;
            // Allows 1.5 samples either way, expressed in steps.
            EXPECT_NEAR(notes[i].on, expected[i].on, 1.5 / stepSamples) << i;
            EXPECT_NEAR(notes[i].length, expected[i].length, 1.5 / stepSamples) << i;
        }
    }
}

TEST(StepLanes, RepeatsFollowTheStepsSwingHumanizeProbabilityAndVelocity)
{
    // The same settings without ratchets give each step's start, its velocity and whether
    // it sounds; with three repeats each step that sounds sounds three times from there.
    const auto play = [](const std::string& ratchets)
    {
        EngineRig rig;
        useLanes(rig, {"x", ratchets});
        rig.settings.swing = 66.0f;
        rig.settings.timingDelay = 20.0f;
        rig.settings.timingAdvance = -10.0f;
        rig.settings.probability = 60;
        rig.settings.velocityRange = 20;
        rig.settings.gate = 90.0f;
        rig.press(0, {60, 64, 67}); // no note is cut short by the next of its pitch
        // Runs two bars in blocks of 300 samples.
        rig.runUntil(2 * barSamples, 300);
        std::vector<PlayedNote> finished;
        // Only notes starting before sample 144000, a bar and a half, are kept.
        for (const auto& note : rig.notes())
            if (note.on < barSamples * 3 / 2)
                finished.push_back(note);
        return finished;
    };
    const auto plain = play("1");
    const auto ratcheted = play("3");
    // A bar and a half is 24 steps with one note each. Probability 60 must leave some out, and at
    // least nine must sound.
    ASSERT_GT(plain.size(), 8u);
    ASSERT_LT(plain.size(), 24u) << "the probability leaves some steps out";
    // Exactly three times as many notes means no step was drawn apart from its own repeats.
    ASSERT_EQ(ratcheted.size(), 3 * plain.size()) << "one draw decides the whole step";
    for (const auto& step : plain)
    {
        SCOPED_TRACE("step starting at " + std::to_string(step.on));
        std::vector<PlayedNote> repeats;
        for (const auto& note : ratcheted)
            if (note.note == step.note && note.on >= step.on - 1 && note.on < step.on + stepSamples)
                repeats.push_back(note);
        ASSERT_EQ(repeats.size(), 3u);
        for (std::size_t repeat = 0; repeat < 3; ++repeat)
        {
            // Repeat k starts k × 2000 samples after the plain start: a step at 6120 gives 6120,
            // 8120 and 10120, each lasting a third of the plain note, within one sample.
            EXPECT_NEAR(double(repeats[repeat].on), double(step.on) + double(repeat) * stepSamples / 3.0,
                        1.0);
            EXPECT_EQ(repeats[repeat].velocity, step.velocity);
            EXPECT_NEAR(double(repeats[repeat].length()), double(step.length()) / 3.0, 1.0);
        }
    }
}

TEST(StepLanes, PitchOffsetsMoveTheOrdersNoteAndFoldBackIntoTheRange)
{
    struct Row
    {
        const char* name;
        int held;
        int octaves;
        std::string offsets;
        std::vector<int> pitches; // of the first four steps
    };
    // Traced: held 60 with two octaves gives the order 60, 72. The offsets then give 60+0, 72+12,
    // 60−12 and 72+24. In the fold rows, 100+12+24 = 136 drops one octave to 124, and 2−3 = −1
    // rises one octave to 11.
    const Row rows[] = {
        {"after the octave copies", 60, 2, "0,12,-12,24", {60, 84, 48, 96}},
        {"above 127 folds down by octaves", 100, 3, "24", {124, 124, 124, 124}},
        {"127 itself stays", 103, 1, "24", {127, 127, 127, 127}},
        {"below 0 folds up by octaves", 2, 1, "-24,-1,-2,-3", {2, 1, 0, 11}},
        {"a short lane against a longer order", 60, 3, "0,7", {60, 79, 84, 67}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EngineRig rig;
        // The offsets are the second lane. The empty ratchet text leaves that lane as a new
        // pattern has it.
        useLanes(rig, {"x", "", row.offsets});
        rig.settings.octaves = row.octaves;
        rig.press(0, {row.held});
        rig.runUntil(4 * stepSamples, 512);
        EXPECT_EQ(pitches(rig.notes()), row.pitches);
    }
}

TEST(StepLanes, AStepsGateReplacesTheGateControlAndTheRangeSpreadsAroundIt)
{
    {
        EngineRig rig;
        // An empty entry takes the Gate control. Against 6000-sample steps with Gate at 80 %, the
        // four entries give 50 % = 3000, 80 % = 4800, 200 % = 12000 and 10 % = 600.
        useLanes(rig, {"x", "", "", "50,,200,10"});
        rig.settings.gate = 80.0f;
        // Four pitches, so the 200 % note is not cut short by its own pitch coming round again.
        rig.press(0, {60, 64, 67, 71});
        rig.runUntil(8 * stepSamples, 512);
        std::vector<std::int64_t> lengths;
        for (const auto& note : rig.notes())
            if (lengths.size() < 4)
                lengths.push_back(note.length());
        EXPECT_EQ(lengths, (std::vector<std::int64_t>{3000, 4800, 12000, 600}));
    }

    // A lane's 50 % with a range plays what the Gate control's 50 % with that range plays.
    const auto lengthsOf = [](float gate, const std::string& gateLane)
    {
        EngineRig rig;
        useLanes(rig, {"x", "", "", gateLane});
        rig.settings.gate = gate;
        rig.settings.gateRange = 20.0f;
        rig.press(0, {60, 64, 67});
        rig.runUntil(2 * barSamples, 512);
        std::vector<std::int64_t> lengths;
        // Notes with a negative off are skipped.
        for (const auto& note : rig.notes())
            if (note.off >= 0)
                lengths.push_back(note.length());
        return lengths;
    };
    const auto fromLane = lengthsOf(100.0f, "50");
    // The lane's 50 % with Gate at 100 % must give the very same lengths, draw for draw, as Gate
    // at 50 % with an empty lane.
    EXPECT_EQ(fromLane, lengthsOf(50.0f, ""));
    EXPECT_GT(std::set<std::int64_t>(fromLane.begin(), fromLane.end()).size(), 4u) << "the range spreads";
    for (const auto length : fromLane)
    {
        // 50 % ± 20 points of 6000 samples gives 1800 to 4200, with one sample to spare on each
        // side.
        EXPECT_GE(length, 0.3 * stepSamples - 1);
        EXPECT_LE(length, 0.7 * stepSamples + 1);
    }
}

TEST(StepLanes, AChordStepPlaysTheWholeChordAndTheFigureAroundItStaysInPlace)
{
    EngineRig rig;
    // Lanes: ratchets of two entries, so step 1 repeats twice. Offsets of six entries, so only
    // step 5 is raised an octave. Gates of three entries, so steps 0, 2 and 3 get 50 %, 150 % and
    // 50 %.
    useLanes(rig, {"xcx-", "1,2", "0,0,0,0,0,12", "50,,150"});
    rig.settings.pattern.levels[1] = 50;
    rig.settings.octaves = 2;
    rig.settings.velocityFromKeys = true;
    // Raw note-on bytes: status 0x90 (channel 1), pitch, velocity. With velocityFromKeys, 60 plays
    // at 90 and 64 at 70.
    rig.send(0, {0x90, 60, 90});
    rig.send(0, {0x90, 64, 70});
    rig.runUntil(barSamples, 512);

    // Notes are grouped by start sample in output order. lengthAt keeps the length of the last
    // note at each start.
    std::map<std::int64_t, std::vector<std::pair<int, int>>> byStart; // pitch and velocity
    std::map<std::int64_t, std::int64_t> lengthAt;
    for (const auto& note : rig.notes())
    {
        byStart[note.on].emplace_back(note.note, note.velocity);
        lengthAt[note.on] = note.length();
    }
    using Chord = std::vector<std::pair<int, int>>;
    // Step 1: the chord (60 64 72 76, each copy with its key's velocity, at level 50) twice,
    // each repeat half of the Gate control's 100 %.
    const Chord halfLevel{{60, 45}, {64, 35}, {72, 45}, {76, 35}};
    // Level 50 halves each key's velocity: 90 becomes 45 and 70 becomes 35. The octave copies 72
    // and 76 take the velocity of the key they copy.
    EXPECT_EQ(byStart[1 * stepSamples], halfLevel);
    EXPECT_EQ(byStart[1 * stepSamples + stepSamples / 2], halfLevel);
    EXPECT_EQ(lengthAt[1 * stepSamples], stepSamples / 2);
    // The order went on over the chord step: step 0 played 60, step 2 plays 72 (its third
    // note), step 4 the order's fifth (60 again), with the gate lane's 50 % and 150 %.
    EXPECT_EQ(byStart[0], (Chord{{60, 90}}));
    EXPECT_EQ(lengthAt[0], stepSamples / 2);
    EXPECT_EQ(byStart[2 * stepSamples], (Chord{{72, 90}}));
    EXPECT_EQ(lengthAt[2 * stepSamples], stepSamples * 3 / 2);
    EXPECT_EQ(byStart[4 * stepSamples], (Chord{{60, 90}}));
    // Step 5 is a chord step with an offset of an octave: 72 76 84 88, each pitch once.
    EXPECT_EQ(byStart[5 * stepSamples], (Chord{{72, 45}, {76, 35}, {84, 45}, {88, 35}}));
    // Step 3 is a rest, so no note may start there.
    EXPECT_TRUE(byStart.count(3 * stepSamples) == 0) << "the rest";
}

TEST(StepLanes, AChordFoldedOntoItselfSoundsEachPitchOnce)
{
    EngineRig rig;
    // A one-entry offset lane adds 12 to every step.
    useLanes(rig, {"c", "", "12"});
    rig.press(0, {110, 115, 122});
    rig.runUntil(stepSamples, 512);
    // 122 + 12 folds back onto 122, 110 + 12 = 122 too: each sounds once.
    EXPECT_EQ(pitches(rig.notes()), (std::vector<int>{122, 127}));
}

TEST(StepLanes, LanesOfThreeFiveAndSevenStepsReturnTogetherAfter105)
{
    EngineRig rig;
    // The lanes are 3, 5 and 7 steps long against a one-step pattern. The whole figure repeats
    // only after 3 × 5 × 7 = 105 steps, and 212 steps cover two such cycles.
    useLanes(rig, {"x", "1,2,1", "0,12,0,-12,5", "50,,120,30,,80,100"});
    rig.press(0, {60});
    rig.runUntil(212 * stepSamples, 4096);
    const auto notes = rig.notes();

    // Start times are taken relative to the first step, so two stretches can be compared entry by
    // entry.
    const auto figureFrom = [&](std::int64_t firstStep, std::int64_t steps)
    {
        std::vector<Timed> figure;
        for (const auto& note : notes)
            if (note.on >= firstStep * stepSamples && note.on < (firstStep + steps) * stepSamples)
                figure.push_back(
                    {double(note.on - firstStep * stepSamples), double(note.length()), note.note});
        return figure;
    };
    EXPECT_EQ(figureFrom(0, 105), figureFrom(105, 105));
    // 15, 21 and 35 each bring two lanes back into line but not the third, so the figure must
    // differ.
    for (const int shorter : {15, 21, 35})
        EXPECT_NE(figureFrom(0, shorter), figureFrom(shorter, shorter)) << shorter;
}

TEST(StepLanes, BusyLanesPlayTheSameNotesWhateverTheBlockSize)
{
    const auto play = [](int blockSize)
    {
        EngineRig rig;
        useLanes(rig, {"xc~x-cxx", "1,4,2", "0,12,-5,7,0", "40,,150,90,25,,60"});
        rig.settings.swing = 62.0f;
        rig.settings.timingDelay = 15.0f;
        rig.settings.timingAdvance = -15.0f;
        rig.settings.gateRange = 10.0f;
        rig.settings.velocityRange = 15;
        rig.settings.probability = 80;
        rig.settings.octaves = 2;
        rig.settings.algorithm = AlgorithmType::Random;
        rig.press(0, {48, 55, 60, 63});
        // The keys go up 100 samples after three bars, off the step grid, so the note-offs land
        // mid-block at every block size.
        rig.release(3 * barSamples + 100, {48, 55, 60, 63});
        rig.runUntil(4 * barSamples, blockSize);
        EXPECT_TRUE(unbalancedNotes(rig.output).empty()) << "block size " << blockSize;
        return rig.notes();
    };
    const auto reference = play(512);
    ASSERT_GT(reference.size(), 100u);
    // The 512-sample run is the reference for blocks of 37 and 4096 samples.
    for (const int blockSize : {37, 4096})
        // A note-on never goes into a block's last two samples: it may come that much later.
        EXPECT_EQ(firstDifference(reference, play(blockSize), 2), "") << "block size " << blockSize;
}

TEST(StepLanes, TheDensestStepsHangNothingAtAStopOrAtTheEventLimit)
{
    // A 16-note chord step of four repeats on every 1/64, with the gates at their longest.
    const auto busy = [](EngineRig& rig)
    {
        // A chord step with four repeats and the gate lane at 200 %, on 1/64 steps. A 1/64 is
        // 96000 / 64 = 1500 samples, so a repeat comes every 375 samples.
        useLanes(rig, {"c", "4", "", "200"});
        rig.settings.speedType = SpeedType::bar;
        rig.settings.speedBar = 64.0f;
        rig.press(0, {40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70});
    };
    {
        EngineRig rig;
        busy(rig);
        rig.transportAt = [&rig](std::int64_t sample)
        {
            // The host plays up to sample 20000 and reports stopped from then on.
            return sample < 20000 ? TransportState::playingAt(sample, rig.sampleRate, 120.0, 4, 4)
                                  : TransportState::stopped();
        };
        // In blocks of 4096, the block starting at 16384 still reads playing. The one at 20480 is
        // the first to read stopped.
        rig.runUntil(40000, 4096);
        // 20000 samples hold just over 13 steps of 1500 samples. Twelve of them, at 16 pitches × 4
        // repeats, give the 768 that must be exceeded.
        EXPECT_GT(rig.notes().size(), 16u * 4 * 12);
        EXPECT_TRUE(unbalancedNotes(rig.output).empty()) << "every note ends at the stop";
        for (const auto& event : rig.output)
        {
            if (event.isNoteOn())
                EXPECT_LT(event.sample, 20480) << "nothing starts after the stop";
        }
    }
    {
        // Control changes passing through fill most of every block: the notes that do not
        // fit are left out, never a note-off.
        EngineRig rig;
        busy(rig);
        for (std::int64_t block = 0; block < 12; ++block)
            for (int i = 0; i < 1900; ++i)
                rig.send(block * 4096 + i % 4096, {0xb1, 7, std::uint8_t(i & 0x7f)});
        rig.release(12 * 4096, {40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70});
        std::int64_t blockStart = 0;
        while (rig.now < 16 * 4096)
        {
            const auto before = rig.output.size();
            rig.runBlock(4096);
            // The block's new output, pass-through included, stays within the engine's per-block
            // event limit.
            EXPECT_LE(rig.output.size() - before, std::size_t(ArpeggiatorEngine::maximumEventsPerBlock))
                << "block at " << blockStart;
            blockStart += 4096;
        }
        EXPECT_TRUE(unbalancedNotes(rig.output).empty());
        // Some notes must still fit alongside the control changes.
        EXPECT_GT(rig.notes().size(), 16u);
    }
}
} // namespace noteweft
