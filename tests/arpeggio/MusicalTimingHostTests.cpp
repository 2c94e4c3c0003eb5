// Musical timing as a host hears it: the grid in every metre, the step length changing under a
// held chord, repeated pitches and the host's limit of events per block, all through the built
// VST3 module.

#include "ArpeggiatorFixture.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace noteweft
{

using namespace arptest;

namespace
{
/** A played-back block sequence in which the test changes parameters or the tempo between
    blocks. The play head follows the tempo block by block, as a host's does. */
struct LivePlayer
{
    Arpeggiator& arp;
    int blockSize = 512;
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double ppq = 0.0;
    std::int64_t now = 0;
    std::vector<MidiEvent> output;
    std::vector<int> eventsPerBlock;

    void block(const std::vector<MidiEvent>& input = {})
    {
        auto& state = arp.host->playHead.state;
        state.isPlaying = true;
        state.bpm = bpm;
        state.ppqPosition = ppq;
        state.timeInSamples = now;
        const auto before = output.size();
        arp.host->playBlock(now, blockSize, input, output);
        eventsPerBlock.push_back(int(output.size() - before));
        now += blockSize;
        ppq += blockSize / sampleRate * bpm / 60.0;
    }

    void runUntilPpq(double end)
    {
        while (ppq < end - 1.0e-9)
            block();
    }
};

std::vector<MidiEvent> noteOns(const std::vector<MidiEvent>& events)
{
    std::vector<MidiEvent> ons;
    for (const auto& event : events)
        if (event.isNoteOn())
            ons.push_back(event);
    return ons;
}
} // namespace

TEST(MusicalTiming, TheGridHoldsInEveryMetreAtTheHostsQuarterNoteTempo)
{
    struct Case
    {
        int numerator, denominator;
        double bpm, sampleRate;
    };
    const Case cases[] = {
        {6, 8, 120, 48000}, {3, 8, 90, 44100},  {7, 8, 133, 96000},
        {12, 8, 60, 48000}, {2, 2, 150, 44100}, {3, 2, 97, 48000},
    };
    for (const auto& c : cases)
    {
        for (const bool milliseconds : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator) + " at " +
                         std::to_string(c.bpm) + " BPM, " + std::to_string(c.sampleRate) + " Hz" +
                         (milliseconds ? ", 250 ms steps" : ", 1/8 steps"));
            Arpeggiator arp;
            ASSERT_TRUE(arp.loaded());
            arp.host->release(); // a host switches the plug-in off to change the sample rate
            arp.host->prepare(c.sampleRate, 8192);
            if (milliseconds)
                arp.set(HostParameters::speedType, 2.0f); // "msec", 250 by default

            const double stepSamples =
                milliseconds ? 0.25 * c.sampleRate : 0.5 * c.sampleRate * 60.0 / c.bpm; // a 1/8 note
            const int steps = 12;
            auto passage = chordPassage(std::int64_t(std::ceil((steps + 0.5) * stepSamples)), {60, 64, 67});
            passage.sampleRate = c.sampleRate;
            passage.bpm = c.bpm;
            passage.numerator = c.numerator;
            passage.denominator = c.denominator;
            const auto notes = pairNotes(play(*arp.host, passage, 512));

            ASSERT_GE(notes.size(), std::size_t(steps));
            for (std::size_t i = 0; i < std::size_t(steps); ++i)
            {
                EXPECT_NEAR(double(notes[i].on), double(i) * stepSamples, 1.0) << "note " << i;
                EXPECT_NEAR(double(notes[i].length()), stepSamples, 1.0) << "note " << i;
            }
        }
    }
}

TEST(MusicalTiming, ChangingTheSpeedKeepsTheChordOnTheNewGrid)
{
    // Two bars of each note value, then steps per bar, then milliseconds; the chord is held
    // throughout in a host that is not Cubase.
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.setSettings({{"algorithm", "4"}}); // Spiral counts the steps since its last note
    LivePlayer player{arp};
    player.block(chordOn(0, {60, 64, 67, 72}));

    struct Segment
    {
        std::function<void()> apply;
        double gridQuarterNotes; // 0: milliseconds, not on the grid
    };
    const Segment segments[] = {
        {[&] { arp.set(HostParameters::speed, 4.0f); }, 0.25},  // 1/16
        {[&] { arp.set(HostParameters::speed, 8.0f); }, 0.5},   // 1/8
        {[&] { arp.set(HostParameters::speed, 0.0f); }, 0.125}, // 1/32
        {[&] { arp.set(HostParameters::speed, 12.0f); }, 1.0},  // 1/4
        {[&]
         {
             arp.set(HostParameters::speedType, 1.0f);
             arp.set(HostParameters::speedBar, 6.0f);
         },
         4.0 / 6.0},
        {[&]
         {
             arp.set(HostParameters::speedType, 2.0f);
             arp.set(HostParameters::speedMsec, 170.0f);
         },
         0.0},
        {[&] { arp.set(HostParameters::speedType, 0.0f); }, 1.0}, // back to 1/4
    };

    const double samplesPerQuarter = 24000.0;
    std::vector<std::int64_t> segmentStarts;
    for (const auto& segment : segments)
    {
        segment.apply();
        segmentStarts.push_back(player.now);
        player.runUntilPpq(player.ppq + 7.3); // changes fall in the middle of steps
    }
    segmentStarts.push_back(player.now);

    const auto ons = noteOns(player.output);
    ASSERT_GT(ons.size(), 100u);
    const auto notes = pairNotes(player.output);

    for (std::size_t s = 0; s < std::size(segments); ++s)
    {
        SCOPED_TRACE("segment " + std::to_string(s));
        const auto begin = segmentStarts[s], end = segmentStarts[s + 1];
        std::vector<std::int64_t> inSegment;
        for (const auto& on : ons)
            if (on.sample >= begin && on.sample < end)
                inSegment.push_back(on.sample);
        ASSERT_GT(inSegment.size(), 4u) << "the chord kept playing";

        const double grid = segments[s].gridQuarterNotes;
        if (grid == 0.0)
        {
            // Milliseconds: evenly spaced from the second note on (the first may be the step
            // planned before the change).
            for (std::size_t i = 2; i < inSegment.size(); ++i)
                EXPECT_NEAR(double(inSegment[i] - inSegment[i - 1]), 0.170 * 48000.0, 1.0) << "note " << i;
            continue;
        }

        // Every note after the first (which may still be planned on the old grid) lies on the
        // new grid, and every grid step from the first one after the change is played.
        const double gridSamples = grid * samplesPerQuarter;
        std::set<std::int64_t> expected;
        for (double k = std::ceil(double(begin) / gridSamples - 1.0e-9); k * gridSamples < double(end - 2);
             ++k)
            if (k * gridSamples > double(inSegment.front()) + 1.0 || s == 0)
                expected.insert(std::llround(k * gridSamples));
        std::set<std::int64_t> played;
        for (std::size_t i = 1; i < inSegment.size(); ++i)
            played.insert(inSegment[i]);
        if (s == 0)
            played.insert(inSegment.front());
        for (auto sample : expected)
            EXPECT_TRUE(played.count(sample) == 1 || played.count(sample - 1) == 1 ||
                        played.count(sample + 1) == 1)
                << "grid step at " << sample << " left out";
        for (auto sample : played)
        {
            const double k = double(sample) / gridSamples;
            EXPECT_NEAR(k, std::round(k), 1.0 / gridSamples) << "note at " << sample << " off the grid";
        }
        EXPECT_LE(played.size(), expected.size()) << "no moment gets two notes";
    }

    // Spiral: each note is the next of its figure, also across the changes.
    const std::vector<int> figure{72, 60, 67, 64};
    for (std::size_t i = 0; i < notes.size(); ++i)
        ASSERT_EQ(notes[i].note, figure[i % figure.size()]) << "note " << i;
}

TEST(MusicalTiming, MillisecondStepsStayEvenThroughATempoRamp)
{
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::speedType, 2.0f);
    arp.set(HostParameters::speedMsec, 125.0f);
    LivePlayer player{arp};
    player.block(chordOn(0, {60, 67}));
    while (player.ppq < 16.0) // four bars, 60 to 240 BPM
    {
        player.bpm = 60.0 + 180.0 * player.ppq / 16.0;
        player.block();
    }

    const auto ons = noteOns(player.output);
    ASSERT_EQ(ons.size(), std::size_t((player.now - 3) / 6000 + 1)) << "none missing";
    for (std::size_t i = 0; i < ons.size(); ++i)
        EXPECT_NEAR(double(ons[i].sample), double(i) * 6000.0, 1.0) << "note " << i;
}

TEST(MusicalTiming, ARepeatedPitchEndsTheEarlierNoteFirst)
{
    struct Case
    {
        std::initializer_list<int> chord;
        float gate, gateRange;
    };
    for (const auto& c : {Case{{60}, 150.0f, 0.0f}, Case{{60, 64}, 200.0f, 100.0f}})
    {
        SCOPED_TRACE(c.chord.size());
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::gate, c.gate);
        arp.set(HostParameters::gateRange, c.gateRange);
        auto passage = chordPassage(14 * 12000, c.chord);
        for (int note : c.chord)
            passage.input.push_back(MidiEvent::noteOff(10 * 12000 + 6000, note));
        const auto output = play(*arp.host, passage, 512);

        std::map<int, int> sounding;
        int noteOffs = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            const auto& event = output[i];
            if (event.isNoteOn())
            {
                EXPECT_EQ(sounding[event.noteNumber()]++, 0)
                    << "note-on of a sounding pitch at " << event.sample;
            }
            else if (event.isNoteOff())
            {
                EXPECT_EQ(--sounding[event.noteNumber()], 0)
                    << "note-off of a silent pitch at " << event.sample;
                ++noteOffs;
            }
        }
        EXPECT_EQ(noteOffs, 11);

        if (c.chord.size() == 1)
        {
            // Note-off then note-on at each step boundary, and no other note-off.
            for (std::size_t i = 0; i + 1 < output.size(); ++i)
                if (output[i].isNoteOff())
                {
                    EXPECT_EQ(output[i].sample % 12000, 0);
                    EXPECT_TRUE(output[i + 1].isNoteOn());
                    EXPECT_EQ(output[i + 1].sample, output[i].sample);
                }
            EXPECT_TRUE(output.back().isNoteOff());
            EXPECT_EQ(output.back().sample, 10 * 12000 + 18000);
        }
    }
}

TEST(MusicalTiming, AFloodOfStepsNeverLeavesANoteHanging)
{
    // At 90000 BPM a 1/32 step lasts 4 samples: thousands of steps in each 8192-sample block,
    // more than a VST3 host takes.
    Arpeggiator arp;
    ASSERT_TRUE(arp.loaded());
    arp.set(HostParameters::speed, 0.0f);
    arp.set(HostParameters::gate, 150.0f);
    LivePlayer player{arp};
    player.blockSize = 8192;
    player.bpm = 90000.0;
    player.block(chordOn(0, {60, 64, 67}));
    for (int i = 0; i < 8; ++i)
        player.block();
    arp.host->playHead.state.isPlaying = false;
    for (auto event : arp.host->processBlock(8192))
        player.output.push_back(event);

    EXPECT_EQ(unbalancedNotes(player.output), (std::map<int, int>{})) << "notes left hanging";
    EXPECT_GT(noteOns(player.output).size(), 8u * 500u);
}

TEST(MusicalTiming, BarStepsFallOnBarLinesAfterMetreChanges)
{
    // Two bars each of 4/4, 3/4, 5/4 and 7/8; the host reports the last bar line.
    struct Bar
    {
        double start;
        int numerator, denominator;
    };
    std::vector<Bar> bars;
    double position = 0.0;
    for (const auto& [numerator, denominator] : {std::pair{4, 4}, {3, 4}, {5, 4}, {7, 8}})
        for (int i = 0; i < 2; ++i)
        {
            bars.push_back({position, numerator, denominator});
            position += numerator * 4.0 / denominator;
        }
    const double end = position;

    for (const float stepsPerBar : {1.0f, 2.0f, 3.0f})
    {
        SCOPED_TRACE(std::to_string(int(stepsPerBar)) + " steps a bar");
        Arpeggiator arp;
        ASSERT_TRUE(arp.loaded());
        arp.set(HostParameters::speedType, 1.0f);
        arp.set(HostParameters::speedBar, stepsPerBar);
        auto& state = arp.host->playHead.state;
        state.isPlaying = true;

        std::vector<MidiEvent> output;
        const int blockSize = 250; // so that bar lines fall inside blocks as well as on them
        for (std::int64_t start = 0; double(start) / 24000.0 < end; start += blockSize)
        {
            const double ppq = double(start) / 24000.0;
            const auto bar = std::prev(std::upper_bound(bars.begin(), bars.end(), ppq,
                                                        [](double p, const Bar& b) { return p < b.start; }));
            state.ppqPosition = ppq;
            state.ppqPositionOfLastBarStart = bar->start;
            state.timeSignature = juce::AudioPlayHead::TimeSignature{bar->numerator, bar->denominator};
            arp.host->playBlock(start, blockSize,
                                start == 0 ? chordOn(0, {60, 64}) : std::vector<MidiEvent>{}, output);
        }

        std::vector<std::int64_t> expected;
        for (const auto& bar : bars)
        {
            const double length = bar.numerator * 4.0 / bar.denominator;
            for (int step = 0; step < int(stepsPerBar); ++step)
                expected.push_back(std::llround((bar.start + step * length / stepsPerBar) * 24000.0));
        }
        std::vector<std::int64_t> ons;
        for (const auto& event : noteOns(output))
            ons.push_back(event.sample);
        ASSERT_EQ(ons.size(), expected.size());
        for (std::size_t i = 0; i < ons.size(); ++i)
            EXPECT_NEAR(double(ons[i]), double(expected[i]), 1.0) << "note " << i;
    }
}
} // namespace noteweft
