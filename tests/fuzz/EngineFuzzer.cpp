// Drives the plug-in as an unruly host would: blocks of 0 to 8192 samples at sample rates
// from 8 kHz to 768 kHz, play-head data with missing fields, tempos of zero, negative or
// not finite, time signatures with zero or huge parts, positions that are not finite or
// jump back and forth, the transport starting and stopping, raw MIDI bytes (running
// status, truncated messages, SysEx, notes on every channel), and parameter and setting
// changes between blocks, also values no editor writes. At the end the keys are released
// and the transport stops.
//
// Checks, for every block: whatever the arpeggiator writes lies inside the block and is a
// note message with data bytes below 128, each note-off on its note-on's channel, note-ons with a velocity of
// 1 to 127 and never in the last two samples; everything else in the output came in at that position; the
// held chord stays within its bound of one entry per MIDI note and holds only keys down or latched; note-ons
// come from those keys or their octave copies. After the stop every note-on has had its note-off.

#include "FuzzSupport.h"
#include "MidiStreamChecker.h"
#include "ScriptedPlayHead.h"
#include "engine/OctaveExpandedChord.h"
#include "plugin/PluginProcessor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <limits>

namespace noteweft
{

namespace
{
constexpr int maximumBlockSize = 8192;
constexpr int maximumBlocksPerInput = 48;
// A stream ends early once the plug-in has played this many notes (two rounds of the
// largest chord): more blocks of a dense stream repeat what the first ones showed, and
// without the limit the fuzzer drifts to inputs of tens of thousands of notes (each note
// adds to a loop's hit count, which counts as new coverage), each costing as much as
// hundreds of ordinary inputs.
constexpr int maximumNoteOnsPerInput = 256;

/** An odd value (zero, negative, huge, tiny, not finite) one time in `oddOneIn` on
    average, otherwise an ordinary one between low and high. */
double oddOrOrdinaryDouble(FuzzedDataProvider& in, double low, double high, int oddOneIn = 2)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    static constexpr std::array<double, 10> odd{0.0,      -1.0,      -120.0,
                                                1.0e300,  -1.0e300,  1.0e-300,
                                                infinity, -infinity, std::numeric_limits<double>::quiet_NaN(),
                                                9.0e15};
    const auto range = static_cast<int>(odd.size()) * oddOneIn;
    const auto choice = in.ConsumeIntegralInRange<int>(0, range - 1);
    if (choice < static_cast<int>(odd.size()))
        return odd[static_cast<std::size_t>(choice)];
    return in.ConsumeFloatingPointInRange(low, high);
}

int oddOrOrdinaryInt(FuzzedDataProvider& in, int low, int high)
{
    static constexpr std::array<int, 6> odd{
        0, -1, -4, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 65536};
    const auto choice = in.ConsumeIntegralInRange<int>(0, 11);
    if (choice < static_cast<int>(odd.size()))
        return odd[static_cast<std::size_t>(choice)];
    return in.ConsumeIntegralInRange(low, high);
}

double sampleRate(FuzzedDataProvider& in)
{
    static constexpr std::array<double, 8> common{44100.0, 48000.0, 8000.0,   768000.0,
                                                  96000.0, 22050.0, 192000.0, 384000.0};
    const auto choice = in.ConsumeIntegralInRange<int>(0, 9);
    if (choice < static_cast<int>(common.size()))
        return common[static_cast<std::size_t>(choice)];
    return in.ConsumeFloatingPointInRange(8000.0, 768000.0);
}

class HostSession
{
public:
    explicit HostSession(FuzzedDataProvider& input) : in(input)
    {
        // Until the input says otherwise the host tells nothing but that it is stopped.
        transport.bpm.reset();
        transport.timeSignature.reset();
        transport.ppqPosition.reset();
        processor.setPlayHead(&playHead);
        rate = sampleRate(in);
        processor.prepareToPlay(rate, maximumBlockSize);
    }

    ~HostSession() { processor.setPlayHead(nullptr); }

    void run()
    {
        for (int i = 0; i < maximumBlocksPerInput && in.remaining_bytes() > 0 &&
                        checker.noteOnCount() < maximumNoteOnsPerInput;
             ++i)
        {
            switch (in.ConsumeIntegralInRange<int>(0, 9))
            {
            case 0:
                changeParameter();
                break;
            case 1:
                changeSetting();
                break;
            case 2:
                changeTransport();
                break;
            case 3:
                prepareAgain();
                break;
            default:
                processBlock();
                break;
            }
        }
        finish();
    }

private:
    void changeParameter()
    {
        auto& parameters = processor.getParameters();
        auto* parameter = parameters[in.ConsumeIntegralInRange<int>(0, parameters.size() - 1)];
        parameter->setValueNotifyingHost(in.ConsumeProbability<float>());
    }

    void changeSetting()
    {
        auto& set = processor.getParameterSet();
        const auto number = oddOrOrdinaryInt(in, -2, 6);
        switch (in.ConsumeIntegralInRange<int>(0, 9))
        {
        case 8:
            set.linearParameters.order.getValue() = number;
            break;
        case 9:
        {
            // A whole pattern of any kinds and levels, as the editor sets it.
            StepPattern pattern;
            for (std::size_t i = 0; i < pattern.kinds.size(); ++i)
            {
                pattern.kinds[i] = static_cast<StepKind>(in.ConsumeIntegralInRange<int>(0, 2));
                pattern.levels[i] = in.ConsumeIntegralInRange<std::uint8_t>(1, 100);
            }
            set.pattern.set(pattern);
            break;
        }
        case 0:
            set.algorithm.getValue() = number;
            break;
        case 1:
            set.randomParameters.key.getValue() = in.ConsumeIntegral<juce::int64>();
            break;
        case 2:
            set.randomParameters.replace.getValue() = in.ConsumeBool();
            break;
        case 3:
            set.linearParameters.direction.getValue() = number;
            break;
        case 4:
            set.linearParameters.zigzag.getValue() = in.ConsumeBool();
            break;
        case 5:
            set.linearParameters.restart.getValue() = in.ConsumeBool();
            break;
        case 6:
            set.spiralParameters.direction.getValue() = number;
            break;
        default:
            set.spiralParameters.start_position.getValue() = number;
            break;
        }
        // The change messages reach the listeners between two blocks, as in a host.
        fuzzing::deliverMessages();
    }

    void changeTransport()
    {
        transport.providesPosition = in.ConsumeIntegralInRange<int>(0, 7) != 0;
        transport.isPlaying = in.ConsumeBool();
        if (in.ConsumeBool())
            // Odd tempos come one time in six: a huge one makes every sample a step, which
            // makes a block hundreds of times as costly and would slow the whole run down.
            transport.bpm = oddOrOrdinaryDouble(in, 1.0, 999.0, 6);
        else
            transport.bpm.reset();
        if (in.ConsumeBool())
            transport.timeSignature =
                juce::AudioPlayHead::TimeSignature{oddOrOrdinaryInt(in, 1, 32), oddOrOrdinaryInt(in, 1, 32)};
        else
            transport.timeSignature.reset();
        if (in.ConsumeBool())
            transport.ppqPosition = oddOrOrdinaryDouble(in, -16.0, 4096.0);
        else
            transport.ppqPosition.reset();
    }

    void prepareAgain()
    {
        if (in.ConsumeBool())
            processor.releaseResources();
        if (in.ConsumeBool())
            rate = sampleRate(in);
        processor.prepareToPlay(rate, maximumBlockSize);
    }

    void processBlock()
    {
        const int numSamples = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 16)
                                                : in.ConsumeIntegralInRange<int>(0, maximumBlockSize);
        juce::MidiBuffer midi;
        const int numEvents = in.ConsumeIntegralInRange<int>(0, 12);
        for (int i = 0; i < numEvents; ++i)
            addRawEvent(midi, numSamples);
        play(midi, numSamples, in.ConsumeBool() ? 2 : 0);
    }

    /** Raw bytes as a host might pass them on: running status, cut short, SysEx, any
        channel. A note-off 0x8c n 0 gets velocity 1, which the arpeggiator treats the same,
        so that it cannot be mistaken for the arpeggiator's own on any output channel. */
    void addRawEvent(juce::MidiBuffer& midi, int numSamples)
    {
        std::array<juce::uint8, 8> bytes{};
        const auto length = in.ConsumeIntegralInRange<int>(1, static_cast<int>(bytes.size()));
        for (int i = 0; i < length; ++i)
            bytes[static_cast<std::size_t>(i)] = in.ConsumeIntegral<juce::uint8>();
        if (length >= 3 && (bytes[0] & 0xf0) == 0x80 && bytes[2] == 0)
            bytes[2] = 1;
        midi.addEvent(bytes.data(), length, in.ConsumeIntegralInRange<int>(0, std::max(0, numSamples - 1)));
    }

    void play(juce::MidiBuffer& midi, int numSamples, int numChannels)
    {
        // The engine reads these once per block, so the block plays under the values set now.
        const auto& set = processor.getParameterSet();
        octaves = set.octaves->get();
        latch = set.latch->get();
        checker.setChordRules(octaves, latch);
        const auto input = midi;
        juce::AudioBuffer<float> audio(audioChannels.data(), numChannels, numSamples);
        processor.processBlock(audio, midi);
        const auto fault = checker.checkBlock(input, midi, numSamples);
        fuzzing::require(fault.empty(), fault);
        checkHeldNotes();
        transport.advance(numSamples, rate);
    }

    /** The chord holds at most one of each of the 128 MIDI notes, each a key down or, with
        latch on, a key let go since the chord began. The octave-expanded chord the note
        orders play over holds each copy of those notes within the MIDI range once, ascending. */
    void checkHeldNotes() const
    {
        const auto& held = processor.getEngine().getHeldNotes();
        fuzzing::require(held.size() >= 0 && held.size() <= HeldNoteSet::capacity,
                         "held notes beyond their bound", held.size(), HeldNoteSet::capacity);
        for (const int note : held)
        {
            fuzzing::require(note >= 0 && note < 128, "a held note that is no MIDI note", note, 0);
            fuzzing::require(checker.mayHold(note), "a held note whose key is neither down nor latched", note,
                             int(latch));
        }

        OctaveExpandedChord expanded;
        bool changed = false;
        const auto& chord = expanded.expand(held, octaves, changed);
        int expectedSize = 0;
        for (int pitch = 0; pitch < 128; ++pitch)
            expectedSize += OctaveExpandedChord::contains(held, octaves, pitch) ? 1 : 0;
        fuzzing::require(chord.size() == expectedSize, "octave copies missing or doubled", chord.size(),
                         expectedSize);
        for (int i = 0; i < chord.size(); ++i)
        {
            fuzzing::require(OctaveExpandedChord::contains(held, octaves, chord[i]),
                             "an octave copy of no held note", chord[i], octaves);
            fuzzing::require(i == 0 || chord[i - 1] < chord[i], "octave copies out of order", chord[i], i);
        }
    }

    /** Releases every key and stops the transport, as a host does at the end of a song. */
    void finish()
    {
        // A latched chord would play on after the stop: the player turns latch off.
        auto& latchParameter = *processor.getParameterSet().latch;
        latchParameter.setValueNotifyingHost(0.0f);
        transport = testhost::TransportState::playingAt(0, rate);
        juce::MidiBuffer release;
        for (int note = 0; note < 128; ++note)
            release.addEvent(juce::MidiMessage::noteOff(1, note, juce::uint8(64)), 0);
        play(release, 512, 2);
        transport.isPlaying = false;
        juce::MidiBuffer none;
        play(none, 512, 2);
        const auto fault = checker.checkNothingSounds();
        fuzzing::require(fault.empty(), fault);
    }

    FuzzedDataProvider& in;
    PluginProcessor processor;
    testhost::ScriptedPlayHead playHead;
    testhost::TransportState& transport = playHead.state;
    MidiStreamChecker checker;
    double rate = 44100.0;
    int octaves = 1; // of the block being played
    bool latch = false;

    static inline std::array<std::array<float, maximumBlockSize>, 2> audioStorage{};
    std::array<float*, 2> audioChannels{audioStorage[0].data(), audioStorage[1].data()};
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialiseFramework();
    return 0;
}
} // namespace noteweft

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace noteweft;
    FuzzedDataProvider input(data, size);
    HostSession(input).run();
    fuzzing::deliverMessages();
    return 0;
}
