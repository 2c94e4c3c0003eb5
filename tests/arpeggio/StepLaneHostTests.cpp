// The lanes beside the step pattern as a host hears them, through the built VST3 module:
// ratchets, pitch offsets, per-step gates and chord steps over two bars of sixteenths, and a
// lane changed while notes sound. The lanes reach the plug-in through its saved state.

#include "ArpeggiatorFixture.h"
#include "SixteenthGrid.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace noteweft
{

using namespace arptest;

namespace
{

/** A lane's 32 saved values: `values` first, then `rest`. */
juce::String fullLane(const std::vector<std::string>& values, const std::string& rest)
{
    // Joins exactly 32 texts with commas: the given values first, then `rest` in every remaining
    // slot; any values past the 32nd are dropped.
    juce::StringArray texts;
    for (int i = 0; i < 32; ++i)
        texts.add(std::size_t(i) < values.size() ? values[std::size_t(i)] : rest);
    return texts.joinIntoString(",");
}

struct HostLanes
{
    std::string steps; // the first steps; the others play
    std::vector<std::string> ratchets, offsets, gates;
};

// Pads the steps with 'x' to 32 characters, so `steps` must hold at most 32. Each lane's length is
// its value count, at least 1, so an empty lane becomes one step of its default: ratchet 1, offset
// 0 or an empty gate.
std::map<juce::String, juce::String> settingsOf(const HostLanes& lanes)
{
    const auto length = [](const std::vector<std::string>& values)
    { return juce::String(std::max<std::size_t>(1, values.size())); };
    return {{"Pattern.steps", juce::String(lanes.steps + std::string(32 - lanes.steps.size(), 'x'))},
            {"Pattern.ratchets", fullLane(lanes.ratchets, "1")},
            {"Pattern.ratchetLength", length(lanes.ratchets)},
            {"Pattern.offsets", fullLane(lanes.offsets, "0")},
            {"Pattern.offsetLength", length(lanes.offsets)},
            {"Pattern.gates", fullLane(lanes.gates, "")},
            {"Pattern.gateLength", length(lanes.gates)}};
}

/** Each note-on sample's pitches, with the first note's length in samples. */
struct Onset
{
    std::vector<int> pitches;
    std::int64_t length;
    bool operator==(const Onset& other) const { return pitches == other.pitches && length == other.length; }
};

// Lets gtest print an Onset as {pitches +length} when a comparison fails.
std::ostream& operator<<(std::ostream& stream, const Onset& onset)
{
    stream << "{";
    for (const int pitch : onset.pitches)
        stream << pitch << " ";
    return stream << "+" << onset.length << "}";
}

// Groups the notes by note-on sample and drops those starting at or after `until`. Pitches keep
// the order of `notes`, and only the first note at a sample sets the length.
std::map<std::int64_t, Onset> onsetsOf(const std::vector<PlayedNote>& notes, std::int64_t until)
{
    std::map<std::int64_t, Onset> onsets;
    for (const auto& note : notes)
        if (note.on < until)
        {
            auto& onset = onsets[note.on];
            if (onset.pitches.empty())
                onset.length = note.length();
            onset.pitches.push_back(note.note);
        }
    return onsets;
}
} // namespace

TEST(StepLaneHost, LanesShapeTwoBarsOfSixteenths)
{
    struct Row
    {
        const char* name;
        HostLanes lanes;
        int patternLength;
        std::map<std::int64_t, Onset> firstSteps; // the onsets of the first four steps
        std::size_t notesInTwoBars;
    };
    // Ratchets 1, 2, 1, 4 split step 1 into two 3000-sample notes and step 3 into four of 1500,
    // adding 4 notes per 4-step cycle: 32 + 8 * 4. Offsets 0, 12, -12 turn step 1's 64 into 76 and
    // step 2's 67 into 55. Gates 25 and 150 give 1500 and 9000 samples of a 6000-sample step, and
    // an empty gate keeps the full step. The 'c' step sounds the whole chord at once.
    const std::vector<Row> rows{
        {"ratchets of two and four",
         {"", {"1", "2", "1", "4"}, {}, {}},
         4,
         {{0, {{60}, 6000}},
          {6000, {{64}, 3000}},
          {9000, {{64}, 3000}},
          {12000, {{67}, 6000}},
          {18000, {{60}, 1500}},
          {19500, {{60}, 1500}},
          {21000, {{60}, 1500}},
          {22500, {{60}, 1500}}},
         32 + 8 * 4},
        {"an octave line",
         {"", {}, {"0", "12", "-12"}, {}},
         16,
         {{0, {{60}, 6000}}, {6000, {{76}, 6000}}, {12000, {{55}, 6000}}, {18000, {{60}, 6000}}},
         32},
        {"gates of their own",
         {"", {}, {}, {"25", "", "150"}},
         16,
         {{0, {{60}, 1500}}, {6000, {{64}, 6000}}, {12000, {{67}, 9000}}, {18000, {{60}, 1500}}},
         32},
        {"chord steps among played ones",
         {"xcx-", {"1", "1", "1", "1", "1", "2"}, {}, {}},
         4,
         {{0, {{60}, 6000}}, {6000, {{60, 64, 67}, 6000}}, {12000, {{67}, 6000}}},
         16 + 8 * 3 + 3 * 3},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::speed, sixteenth);
        arp.setSettings(settingsOf(row.lanes));
        // Maps a length n to (n - 1) / 31, so 4 sends 3/31 and 16 sends 15/31.
        arp.host->setParameterNormalised(HostParameters::patternLength.id,
                                         float(row.patternLength - 1) / 31.0f);
        auto passage = chordPassage(2 * barSamples + 4 * stepSamples, {60, 64, 67});
        const auto notes = pairNotes(testhost::play(*arp.host, passage, 512));
        // Compares the onsets of the first four steps only, then counts every note that starts
        // before the end of bar two.
        EXPECT_EQ(onsetsOf(notes, 4 * stepSamples), row.firstSteps);
        std::size_t inTwoBars = 0;
        for (const auto& note : notes)
            inTwoBars += note.on < 2 * barSamples ? 1 : 0;
        EXPECT_EQ(inTwoBars, row.notesInTwoBars);
    }
}

TEST(StepLaneHost, ALaneEditedWhilePlayingTakesEffectFromTheNextStepPlanned)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::speed, sixteenth);
    // Starts with one ratchet and no offset on every step.
    arp.setSettings(settingsOf({"", {"1"}, {"0"}, {}}));

    std::vector<MidiEvent> output;
    const auto chord = chordOn(0, {60}, 100);
    const int blockSize = 500;
    for (std::int64_t now = 0; now < 8 * stepSamples; now += blockSize)
    {
        if (now == 6000 + 1500) // a quarter into step 1: step 2 is not planned yet
            arp.setSettings(settingsOf({"", {"2"}, {"12"}, {}}));
        auto& state = arp.host->playHead.state;
        state.isPlaying = true;
        state.ppqPosition = double(now) / 24000.0;
        // The single key goes in with the first block only; later blocks carry no input.
        for (auto event : arp.host->processBlock(blockSize, now == 0 ? chord : std::vector<MidiEvent>{}))
        {
            event.sample += now;
            output.push_back(event);
        }
    }
    // Steps 0 and 1 were planned before the edit and keep 60 for a full step. From step 2 at
    // 12000, each step splits into two 3000-sample notes of 72.
    const auto onsets = onsetsOf(pairNotes(output), 4 * stepSamples);
    const std::map<std::int64_t, Onset> expected{{0, {{60}, 6000}},     {6000, {{60}, 6000}},
                                                 {12000, {{72}, 3000}}, {15000, {{72}, 3000}},
                                                 {18000, {{72}, 3000}}, {21000, {{72}, 3000}}};
    EXPECT_EQ(onsets, expected);
}
} // namespace noteweft
