// Octaves, latch and swing as a host hears them, through the built VST3 module: the notes
// each cycle plays over the octave-expanded chord, the latch through key changes and
// transport changes, and swung steps on the sample grid.

#include "ArpeggiatorFixture.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace noteweft
{

using namespace arptest;

namespace
{
constexpr std::int64_t stepSamples = 12000; // a 1/8 note at 120 bpm and 48 kHz

/** Blocks played one at a time, with the transport, keys and parameters changed between
    them as a test needs. */
struct Session
{
    Arpeggiator& arp;
    int blockSize = 512;
    std::int64_t now = 0;
    std::function<void(testhost::TransportState&, std::int64_t)> transport = playingFromZero;
    std::vector<MidiEvent> keys; // at samples from the session's start
    std::vector<MidiEvent> output;

    static void playingFromZero(testhost::TransportState& state, std::int64_t sample)
    {
        state.isPlaying = true;
        state.ppqPosition = double(sample) / 24000.0;
    }

    /** Plays whole blocks until `until` is reached or passed. */
    void run(std::int64_t until)
    {
        while (now < until)
        {
            transport(arp.host->playHead.state, now);
            std::vector<MidiEvent> input;
            for (auto& key : keys)
                if (key.sample >= now && key.sample < now + blockSize)
                    input.push_back({key.sample - now, key.bytes});
            for (auto event : arp.host->processBlock(blockSize, input))
            {
                event.sample += now;
                output.push_back(event);
            }
            now += blockSize;
        }
    }

    /** The pitches of the notes that start in [from, to). */
    std::vector<int> pitchesBetween(std::int64_t from, std::int64_t to) const
    {
        std::vector<int> result;
        for (const auto& note : pairNotes(output))
            if (note.on >= from && note.on < to)
                result.push_back(note.note);
        return result;
    }
};

std::vector<int> expandedChord(std::initializer_list<int> chord, int octaves)
{
    std::set<int> notes;
    for (int note : chord)
        for (int octave = 0; octave < octaves; ++octave)
            if (note + 12 * octave < 128)
                notes.insert(note + 12 * octave);
    return {notes.begin(), notes.end()};
}
} // namespace

TEST(PatternHost, EveryCycleOverTheOctavesPlaysEachExpandedNoteByItsOrder)
{
    enum Order
    {
        up,
        down,
        zigzag,
        spiral,
        dealt
    };
    struct Row
    {
        const char* name;
        Order order;
        std::map<juce::String, juce::String> settings;
    };
    const Row rows[] = {
        {"Linear up", up, {{"algorithm", "3"}}},
        {"Linear down", down, {{"algorithm", "3"}, {"LinearParameters.direction", "1"}}},
        {"Linear zigzag", zigzag, {{"algorithm", "3"}, {"LinearParameters.zigzag", "1"}}},
        {"Spiral in from the top", spiral, {{"algorithm", "4"}}},
        {"Random dealing", dealt, {{"algorithm", "0"}}},
    };

    for (const auto& row : rows)
        for (int octaves = 1; octaves <= 4; ++octaves)
        {
            SCOPED_TRACE(testing::Message() << row.name << ", " << octaves << " octaves");
            Arpeggiator arp;
            ASSERT_TRUE(arp.loaded());
            arp.setSettings(row.settings);
            arp.set(HostParameters::octaves, float(octaves));
            const auto chord = expandedChord({60, 64, 67}, octaves);
            const int n = int(chord.size());
            const auto played = pitches(
                pairNotes(play(*arp.host, chordPassage((2 * n + 2) * stepSamples, {60, 64, 67}), 512)));
            ASSERT_GE(played.size(), std::size_t(2 * n));

            for (int i = 0; i < 2 * n; ++i)
            {
                const int k = i % n;
                int expected = -1;
                switch (row.order)
                {
                case up:
                    expected = chord[std::size_t(k)];
                    break;
                case down:
                    expected = chord[std::size_t(n - 1 - k)];
                    break;
                case zigzag:
                {
                    const int period = 2 * n - 2;
                    const int folded = i % period;
                    expected = chord[std::size_t(folded < n ? folded : period - folded)];
                    break;
                }
                case spiral:
                    // Alternating ends, from the top inwards: the figure spans all octaves.
                    expected = chord[std::size_t(k % 2 == 0 ? n - 1 - k / 2 : k / 2)];
                    break;
                case dealt:
                    break;
                }
                if (expected >= 0)
                {
                    EXPECT_EQ(played[std::size_t(i)], expected) << "note " << i;
                }
            }
            if (row.order == dealt || row.order == zigzag)
            {
                // Each cycle holds every expanded note (zigzag: its turn of 2n - 2 steps).
                const int cycle = row.order == zigzag ? 2 * n - 2 : n;
                const std::set<int> first(played.begin(), played.begin() + cycle);
                EXPECT_EQ(std::vector<int>(first.begin(), first.end()), chord);
                if (row.order == dealt)
                {
                    const std::set<int> second(played.begin() + n, played.begin() + 2 * n);
                    EXPECT_EQ(std::vector<int>(second.begin(), second.end()), chord);
                }
            }
        }
}

TEST(PatternHost, CopiesAboveTheMidiRangeAreLeftOutAndAChangeTakesEffectAtTheNextNote)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::octaves, 4.0f);
    const auto played = pitches(pairNotes(play(*arp.host, chordPassage(8 * stepSamples, {100, 120}), 512)));
    EXPECT_EQ(played, (std::vector<int>{100, 112, 120, 124, 100, 112, 120, 124}));

    // Linear up over one octave, then two from step 6 on: the notes follow the new chord at
    // once, each step taking the note of its number.
    Arpeggiator changed;
    ASSERT_TRUE(changed.loaded());
    Session session{changed};
    session.keys = {MidiEvent::noteOn(0, 60), MidiEvent::noteOn(0, 67)};
    session.run(6 * stepSamples - 6000); // the change comes between two steps
    changed.set(HostParameters::octaves, 2.0f);
    session.run(12 * stepSamples);
    EXPECT_EQ(session.pitchesBetween(0, 6 * stepSamples), (std::vector<int>{60, 67, 60, 67, 60, 67}));
    EXPECT_EQ(session.pitchesBetween(6 * stepSamples, 12 * stepSamples),
              (std::vector<int>{72, 79, 60, 67, 72, 79}));
}

TEST(PatternHost, LatchKeepsReplacesJoinsAndLetsGo)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::latch, 1.0f);
    Session session{arp};
    const auto at = [](int step) { return std::int64_t(step) * stepSamples; };

    // Released at once, the chord keeps playing. The next key after all were let go replaces
    // it; a key pressed while that one is down joins it; both stay after they are let go.
    session.keys = {MidiEvent::noteOn(0, 60),
                    MidiEvent::noteOn(0, 64),
                    MidiEvent::noteOff(2000, 60),
                    MidiEvent::noteOff(2500, 64),
                    MidiEvent::noteOn(at(4) - 3000, 67),
                    MidiEvent::noteOn(at(6) - 3000, 72),
                    MidiEvent::noteOff(at(7) - 3000, 67),
                    MidiEvent::noteOff(at(7) - 2000, 72)};
    session.run(at(10) - 6000);
    EXPECT_EQ(session.pitchesBetween(0, at(4)), (std::vector<int>{60, 64, 60, 64}));
    EXPECT_EQ(session.pitchesBetween(at(4), at(10)), (std::vector<int>{67, 67, 67, 72, 67, 72}));

    // Turning latch off silences the released chord from the next step on.
    arp.set(HostParameters::latch, 0.0f);
    session.run(at(14));
    EXPECT_TRUE(session.pitchesBetween(at(10), at(14)).empty());
}

TEST(PatternHost, ALatchedChordPlaysThroughTransportStartLoopAndStop)
{
    // Stopped (free-running clock), then playing from 0, a loop back to 0, and stopped again.
    // A latched chord plays in every phase; keys merely held are forgotten at the start, as
    // before.
    const std::int64_t startAt = 48000, loopAt = 96000, stopAt = 144000, end = 192000;
    for (const bool latch : {true, false})
    {
        SCOPED_TRACE(latch ? "latched" : "held");
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::latch, latch ? 1.0f : 0.0f);
        Session session{arp};
        session.transport = [&](testhost::TransportState& state, std::int64_t sample)
        {
            state.isPlaying = sample >= startAt && sample < stopAt;
            const std::int64_t sincePlay = sample < loopAt ? sample - startAt : sample - loopAt;
            state.ppqPosition = state.isPlaying ? double(sincePlay) / 24000.0 : 0.0;
        };
        session.keys = {MidiEvent::noteOn(1024, 60), MidiEvent::noteOn(1024, 64)};
        if (latch)
            session.keys.insert(session.keys.end(),
                                {MidiEvent::noteOff(3072, 60), MidiEvent::noteOff(3072, 64)});
        session.run(end);

        for (const auto& [from, to] : {std::pair<std::int64_t, std::int64_t>{0, startAt},
                                       {startAt, loopAt},
                                       {loopAt, stopAt},
                                       {stopAt, end}})
        {
            SCOPED_TRACE(from);
            const auto played = session.pitchesBetween(from, to);
            if (latch || from == 0)
                EXPECT_GE(played.size(), 3u);
            else
                EXPECT_TRUE(played.empty());
        }
    }
}

TEST(PatternHost, ALatchedChordKeepsTheStepPhaseWhenTheTransportStops)
{
    // The transport stops in the middle of the third step (the host then reports position 0,
    // as a stopped host may): the latched chord plays on from where the transport stopped, one
    // step after the last note, not at once.
    for (const std::int64_t stopAt : {30000, 36000, 40000})
    {
        SCOPED_TRACE(stopAt);
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::latch, 1.0f);
        Session session{arp};
        session.transport = [&](testhost::TransportState& state, std::int64_t sample)
        {
            state.isPlaying = sample < stopAt;
            state.ppqPosition = state.isPlaying ? double(sample) / 24000.0 : 0.0;
        };
        session.keys = {MidiEvent::noteOn(0, 60), MidiEvent::noteOn(0, 64), MidiEvent::noteOff(3000, 60),
                        MidiEvent::noteOff(3000, 64)};
        session.run(80000);

        std::vector<std::int64_t> ons;
        for (const auto& note : pairNotes(session.output))
            ons.push_back(note.on);
        EXPECT_EQ(ons, (std::vector<std::int64_t>{0, 12000, 24000, 36000, 48000, 60000, 72000}));
    }
}

TEST(PatternHost, SwungStepsLieOnTheSampleGridAtAnyBlockSize)
{
    struct Row
    {
        float swing;
        const char* speedType;
        std::int64_t step;
        std::int64_t late;
    };
    const Row rows[] = {
        {50.0f, "note", stepSamples, 0},    {66.7f, "note", stepSamples, 4008}, // 0.334 of a step
        {75.0f, "note", stepSamples, 6000}, {75.0f, "bar", 24000, 12000},       // four steps per 4/4 bar
        {62.0f, "msec", 9600, 2304}, // 200 ms steps, 0.24 of a step late
    };
    for (const auto& row : rows)
        for (const int blockSize : {512, 4096})
        {
            SCOPED_TRACE(testing::Message()
                         << row.swing << "% " << row.speedType << " in blocks of " << blockSize);
            Arpeggiator arp;
            ASSERT_TRUE(arp.loaded());
            arp.set(HostParameters::swing, row.swing);
            arp.set(HostParameters::gate, 50.0f);
            if (juce::String(row.speedType) == "bar")
            {
                arp.set(HostParameters::speedType, 1.0f);
                arp.set(HostParameters::speedBar, 4.0f);
            }
            if (juce::String(row.speedType) == "msec")
            {
                arp.set(HostParameters::speedType, 2.0f);
                arp.set(HostParameters::speedMsec, 200.0f);
            }
            const auto notes =
                pairNotes(play(*arp.host, chordPassage(8 * row.step, {60, 64, 67}), blockSize));
            ASSERT_EQ(notes.size(), 8u);
            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                EXPECT_EQ(notes[i].on, std::int64_t(i) * row.step + (i % 2 == 1 ? row.late : 0))
                    << "note " << i;
                if (notes[i].off >= 0)
                {
                    EXPECT_NEAR(double(notes[i].length()), row.step / 2.0, 1.0) << "note " << i;
                }
            }
        }
}

TEST(PatternHost, SwingAddsToTheHumanizeShiftAndRepeatsExactly)
{
    const auto run = [](float swing)
    {
        Arpeggiator arp;
        EXPECT_TRUE(arp.loaded());
        arp.set(HostParameters::swing, swing);
        arp.set(HostParameters::timingDelay, 30.0f);
        arp.set(HostParameters::timingAdvance, -30.0f);
        return pairNotes(play(*arp.host, chordPassage(40 * stepSamples, {60, 64, 67}), 512));
    };
    const auto straight = run(50.0f);
    const auto swung = run(75.0f);
    EXPECT_EQ(pitches(swung), pitches(run(75.0f)));
    const auto again = run(75.0f);
    ASSERT_EQ(swung.size(), again.size());
    for (std::size_t i = 0; i < swung.size(); ++i)
        EXPECT_EQ(swung[i].on, again[i].on);

    ASSERT_EQ(straight.size(), swung.size());
    int heldBack = 0;
    for (std::size_t i = 0; i < swung.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::int64_t step = std::int64_t(i);
        if (step % 2 == 0)
        {
            EXPECT_EQ(swung[i].on, straight[i].on);
            continue;
        }
        // Half a step later, but never past the earliest start of the next step.
        const std::int64_t nextEarliest = (step + 1) * stepSamples - stepSamples * 3 / 10;
        const std::int64_t expected = std::min(straight[i].on + stepSamples / 2, nextEarliest);
        EXPECT_NEAR(double(swung[i].on), double(expected), 1.0);
        heldBack += expected == nextEarliest;
    }
    EXPECT_GT(heldBack, 0);
}

TEST(PatternHost, DefaultsPlayAsAStateSavedBeforeThePatternControls)
{
    // A passage with every random spread in use, played by an instance as created and by one
    // whose pattern controls were moved and then given a state from before they existed.
    auto passage = chordPassage(20 * stepSamples, {60, 64, 67, 71});
    passage.input.push_back(MidiEvent::noteOff(7 * stepSamples + 100, 64));
    const auto shape = [](Arpeggiator& arp)
    {
        arp.set(HostParameters::timingDelay, 12.0f);
        arp.set(HostParameters::timingAdvance, -8.0f);
        arp.set(HostParameters::gateRange, 30.0f);
        arp.set(HostParameters::velocityRange, 20.0f);
    };

    Arpeggiator plain;
    ASSERT_TRUE(plain.loaded());
    shape(plain);
    const auto state = plain.host->getPluginState();
    const auto expected = play(*plain.host, passage, 512);

    auto document = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize()));
    ASSERT_NE(document, nullptr);
    auto* tree = document->getChildByName("VORDA-PARAMETERS");
    ASSERT_NE(tree, nullptr);
    for (const char* id : {HostParameters::octaves.id, HostParameters::latch.id, HostParameters::swing.id})
    {
        auto* parameter = tree->getChildByAttribute("id", id);
        ASSERT_NE(parameter, nullptr) << id;
        tree->removeChildElement(parameter, true);
    }
    juce::MemoryBlock olderState;
    juce::AudioProcessor::copyXmlToBinary(*document, olderState);

    Arpeggiator restored;
    ASSERT_TRUE(restored.loaded());
    restored.set(HostParameters::octaves, 3.0f);
    restored.set(HostParameters::latch, 1.0f);
    restored.set(HostParameters::swing, 70.0f);
    restored.host->processBlock(512);
    restored.host->setPluginState(olderState);
    EXPECT_EQ(restored.host->findParameter(HostParameters::octaves.id)->getCurrentValueAsText(), "1 oct");
    EXPECT_EQ(restored.host->findParameter(HostParameters::latch.id)->getCurrentValueAsText(), "Off");
    EXPECT_EQ(restored.host->findParameter(HostParameters::swing.id)->getCurrentValueAsText(), "50.0%");
    restored.host->prepare(48000.0, 8192);
    const auto output = play(*restored.host, passage, 512);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(output == expected);
}
} // namespace noteweft
