// What a host may do to the plug-in that a well-behaved test would not: switch it off and on
// again in the middle of a note, report tempos, time signatures and positions that make no
// sense, and run at extreme sample rates and block sizes. Everything goes through the built
// VST3 in the test host.

#include "HostedPlugin.h"
#include "NestedDocument.h"
#include "plugin/HostParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace noteweft
{

using testhost::HostedPlugin;
using testhost::MidiEvent;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

std::unique_ptr<HostedPlugin> loadNoteweft(double sampleRate, int blockSize)
{
    juce::String error;
    auto host = HostedPlugin::load(HostedPlugin::defaultBundle(), error);
    EXPECT_NE(host, nullptr) << error;
    if (host != nullptr)
    {
        // Linear order with a fixed key: two instances play the same notes.
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary(
            *juce::parseXML(R"(<Vorda-Preset version="2" key="1" algorithm="3"/>)"), state);
        host->setPluginState(state);
        host->usePlayHead(true);
        host->prepare(sampleRate, blockSize);
    }
    return host;
}

const std::vector<MidiEvent> cMajor = testhost::chordOn(0, {60, 64, 67});

std::vector<MidiEvent> releaseOf(const std::vector<MidiEvent>& chord)
{
    std::vector<MidiEvent> release;
    for (const auto& event : chord)
    {
        auto off = MidiEvent::noteOff(0, event.noteNumber());
        off.bytes[2] = 64; // a velocity, so it is never taken for the plug-in's own note-off
        release.push_back(off);
    }
    return release;
}

/** Note-ons minus note-offs per note, over events the plug-in made (channel 1, velocity 0 offs). */
struct Sounding
{
    std::array<int, 128> count{};
    int noteOns = 0;

    void add(const std::vector<MidiEvent>& events)
    {
        for (const auto& e : events)
        {
            if (e.isNoteOn())
            {
                ++count[static_cast<std::size_t>(e.noteNumber() & 127)];
                ++noteOns;
            }
            else if (e.bytes.size() == 3 && e.bytes[0] == 0x80 && e.bytes[2] == 0)
                --count[static_cast<std::size_t>(e.noteNumber() & 127)];
        }
    }

    int stillSounding() const
    {
        int total = 0;
        for (auto c : count)
            total += c;
        return total;
    }
};

/** Plays blocks with the transport as it stands. While playing, a finite position moves on
    at the reported tempo, or at 120 BPM when that makes no sense. */
std::vector<MidiEvent> playBlocks(HostedPlugin& host, int numBlocks, int blockSize,
                                  const std::vector<MidiEvent>& firstBlockInput = {})
{
    std::vector<MidiEvent> output;
    auto& state = host.playHead.state;
    for (int i = 0; i < numBlocks; ++i)
    {
        host.playBlock(static_cast<std::int64_t>(i) * blockSize, blockSize,
                       i == 0 ? firstBlockInput : std::vector<MidiEvent>{}, output);
        state.timeInSamples = state.timeInSamples.value_or(0) + blockSize;
        const double bpm = state.bpm && std::isfinite(*state.bpm) && *state.bpm > 0 ? *state.bpm : 120.0;
        if (state.isPlaying && state.ppqPosition && std::isfinite(*state.ppqPosition))
            *state.ppqPosition += blockSize / host.getSampleRate() * bpm / 60.0;
    }
    return output;
}
} // namespace

// VST3 hosts switch a plug-in off and on again around a change of sample rate or block
// size. A note that was sounding then must still get its note-off when it is due, or the
// instrument behind the plug-in holds it for ever.
TEST(HostInput, NoteSoundingWhenTheHostSwitchesOffStillEnds)
{
    auto host = loadNoteweft(48000.0, 512);
    ASSERT_NE(host, nullptr);
    host->playHead.state.isPlaying = true;

    Sounding sounding;
    sounding.add(playBlocks(*host, 4, 512, cMajor)); // 1/8 at 120 BPM: the first note lasts 12000 samples
    ASSERT_EQ(sounding.noteOns, 1);
    sounding.add(playBlocks(*host, 1, 512, releaseOf(cMajor)));
    ASSERT_EQ(sounding.stillSounding(), 1);

    host->release();
    host->prepare(48000.0, 1024);
    sounding.add(playBlocks(*host, 24, 1024));
    EXPECT_EQ(sounding.stillSounding(), 0) << "the note-off was lost when the host switched the plug-in off";
}

// Each odd value must give exactly the output that the same field, missing, gives.
TEST(HostInput, SenselessTransportFieldsCountAsMissing)
{
    using TimeSignature = juce::AudioPlayHead::TimeSignature;
    struct Case
    {
        const char* what;
        std::function<void(testhost::TransportState&)> odd, missing;
    };
    const auto tempo = [](double bpm) { return [bpm](testhost::TransportState& s) { s.bpm = bpm; }; };
    const auto noTempo = [](testhost::TransportState& s) { s.bpm.reset(); };
    const auto signature = [](int numerator, int denominator) {
        return [=](testhost::TransportState& s) { s.timeSignature = TimeSignature{numerator, denominator}; };
    };
    const auto noSignature = [](testhost::TransportState& s) { s.timeSignature.reset(); };
    const auto position = [](double ppq)
    { return [ppq](testhost::TransportState& s) { s.ppqPosition = ppq; }; };
    const auto noPosition = [](testhost::TransportState& s) { s.ppqPosition.reset(); };

    const Case cases[] = {
        {"tempo 0", tempo(0.0), noTempo},
        {"tempo -120", tempo(-120.0), noTempo},
        {"tempo NaN", tempo(notANumber), noTempo},
        {"tempo infinite", tempo(infinity), noTempo},
        {"time signature 0/4", signature(0, 4), noSignature},
        {"time signature 3/0", signature(3, 0), noSignature},
        {"time signature -3/4", signature(-3, 4), noSignature},
        {"time signature 7/-8", signature(7, -8), noSignature},
        {"position NaN", position(notANumber), noPosition},
        {"position infinite", position(infinity), noPosition},
        {"position minus infinite", position(-infinity), noPosition},
    };

    for (const auto& c : cases)
    {
        for (const bool playing : {false, true})
        {
            std::vector<MidiEvent> outputs[2];
            for (int variant = 0; variant < 2; ++variant)
            {
                auto host = loadNoteweft(44100.0, 256);
                ASSERT_NE(host, nullptr);
                host->setParameterNormalised(HostParameters::speedType.id,
                                             1.0f); // "msec": the tempo matters too
                host->playHead.state.isPlaying = playing;
                playBlocks(*host, 2, 256); // a sane start
                (variant == 0 ? c.odd : c.missing)(host->playHead.state);
                outputs[variant] = playBlocks(*host, 300, 256, cMajor);
            }
            EXPECT_EQ(outputs[0], outputs[1]) << c.what << (playing ? ", playing" : ", stopped");
            // Without a position a playing transport runs on from the last one it gave.
            EXPECT_FALSE(outputs[0].empty()) << c.what << (playing ? ", playing" : ", stopped");
        }
    }
}

// From 8 kHz to 768 kHz and from 1 to 8192 samples a block, a held chord plays (or, in
// blocks too short for a note-on, stays silent), and no note outlives the transport.
TEST(HostInput, ExtremeSampleRatesAndBlockSizes)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        bool expectNotes;
    };
    const Case cases[] = {{8000.0, 1, false},   {8000.0, 3, true},    {8000.0, 8192, true},
                          {768000.0, 2, false}, {768000.0, 64, true}, {768000.0, 8192, true},
                          {44100.0, 8192, true}};

    for (const auto& c : cases)
    {
        auto host = loadNoteweft(c.sampleRate, c.blockSize);
        ASSERT_NE(host, nullptr);
        host->playHead.state.isPlaying = true;
        const int blocks = static_cast<int>(std::ceil(2.0 * c.sampleRate / c.blockSize)); // two seconds

        Sounding sounding;
        const auto output = playBlocks(*host, blocks, c.blockSize, cMajor);
        sounding.add(output);
        for (const auto& e : output)
        {
            if (e.isNoteOn())
            {
                EXPECT_LE(e.sample % c.blockSize, c.blockSize - 3) << c.sampleRate << " Hz, " << c.blockSize;
            }
        }
        sounding.add(playBlocks(*host, 1, std::max(c.blockSize, 2), releaseOf(cMajor)));
        host->playHead.state.isPlaying = false;
        sounding.add(playBlocks(*host, 1, std::max(c.blockSize, 2)));

        EXPECT_EQ(sounding.noteOns > 0, c.expectNotes)
            << c.sampleRate << " Hz, " << c.blockSize << " samples";
        EXPECT_EQ(sounding.stillSounding(), 0) << c.sampleRate << " Hz, " << c.blockSize << " samples";
    }
}

namespace
{
juce::MemoryBlock stateOfText(const std::string& document)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(document.size()) + 1);
    out.write(document.c_str(), document.size() + 1);
    out.flush();
    return block;
}
} // namespace

// A state some thousands of levels deep crashed the host inside its setState; a stored order
// number that names no order silenced every chord. Both through the real VST3 and LV2.
TEST(HostInput, ADeeplyNestedStateIsRefusedAndAnUnknownOrderNumberPlaysRandom)
{
    for (const auto& bundle : {HostedPlugin::defaultBundle(), HostedPlugin::defaultLv2Bundle()})
    {
        // Builds that make the VST3 alone (the sanitizer builds) name no LV2 bundle.
        if (bundle == juce::File())
            continue;
        SCOPED_TRACE(bundle.getFileName());
        // A fresh instance given the state plays a chord; returns its notes and its state.
        const auto play = [&bundle](const std::string& document)
        {
            std::pair<std::vector<int>, juce::MemoryBlock> result;
            juce::String error;
            auto host = HostedPlugin::load(bundle, error);
            EXPECT_NE(host, nullptr) << error;
            if (host == nullptr)
                return result;
            host->setPluginState(stateOfText(R"(<Vorda-Preset version="2" key="5" algorithm="3"/>)"));
            const auto before = host->getPluginState();
            host->setPluginState(stateOfText(nestedDocument(30000)));
            EXPECT_EQ(host->getPluginState(), before) << "the nested state changed nothing";

            host->setPluginState(stateOfText(document));
            host->usePlayHead(true);
            host->playHead.state.isPlaying = true;
            host->prepare(48000.0, 512);
            for (const auto& event : playBlocks(*host, 120, 512, cMajor))
                if (event.isNoteOn())
                    result.first.push_back(event.noteNumber());
            result.second = host->getPluginState();
            return result;
        };

        const auto random = play(R"(<Vorda-Preset version="2" key="5" algorithm="0"/>)").first;
        ASSERT_GE(random.size(), 4u);
        const auto linear = play(R"(<Vorda-Preset version="2" key="5" algorithm="3"/>)").first;
        ASSERT_NE(linear, random);
        const auto [notes, state] = play(R"(<Vorda-Preset version="2" key="5" algorithm="99"/>)");
        EXPECT_EQ(notes, random);
        EXPECT_TRUE(juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8,
                                           static_cast<int>(state.getSize()) - 9)
                        .contains("algorithm=\"99\""))
            << "kept, and saved back";
    }
}
} // namespace noteweft
