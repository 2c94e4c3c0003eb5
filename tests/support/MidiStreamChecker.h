#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace noteweft
{

/** Follows the MIDI a processor puts out, block by block, and reports what a receiving
    instrument would choke on.

    Only the arpeggiator writes valid note-ons with a velocity above zero, on any channel
    (incoming ones never pass through; one with a data byte above 127 is no MIDI and passes
    through like any other message; one the arpeggiator wrote that way shows up as an event
    that came from nowhere) and, as long as the input holds no note-off of the form 0x8c n 0
    (feed note-offs with a velocity instead), only it writes that exact note-off, on the
    channel of the note it ends. Every other output event must be an input event passed
    through at its own position. */
class MidiStreamChecker
{
public:
    /** Checks one block; returns a description of the first fault, or an empty text. */
    std::string checkBlock(const juce::MidiBuffer& input, const juce::MidiBuffer& output, int numSamples)
    {
        ++blocks;
        // A VST3 host takes at most this many events of a block and drops the rest.
        if (output.getNumEvents() > maximumEventsPerBlock)
            return "block " + std::to_string(blocks) + " holds " + std::to_string(output.getNumEvents()) +
                   " events, more than a VST3 host takes";
        // Pass-through events keep their order, so each is searched for from the first input
        // event not yet matched; the events are views into the two buffers (no copies).
        unmatchedInput.clear();
        for (const auto metadata : input)
            unmatchedInput.push_back(Event::from(metadata));
        std::size_t firstUnmatched = 0;
        std::size_t nextKey = 0;

        for (const auto metadata : output)
        {
            const auto event = Event::from(metadata);
            for (; nextKey < unmatchedInput.size() && unmatchedInput[nextKey].position <= event.position;
                 ++nextKey)
                countKey(unmatchedInput[nextKey]);
            const auto* bytes = event.bytes;
            const bool noteOn = event.size == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0 &&
                                bytes[1] < 0x80 && bytes[2] < 0x80;
            const bool ownNoteOff = event.size == 3 && (bytes[0] & 0xf0) == 0x80 && bytes[2] == 0;
            const auto channel = static_cast<std::size_t>(bytes[0] & 0x0f);

            if (noteOn)
            {
                if (event.position < 0 || event.position > numSamples - 3)
                    return fault("note-on outside the block or in its last two samples", event);
                // The earlier note's late note-off would cut the new note short.
                if (sounding[channel][bytes[1]] > 0)
                    return fault("note-on of a pitch that is already sounding on that channel", event);
                // The note comes from the chord held at its sample. A note held over from the
                // previous block goes out at sample 0 with the chord of its own sample, so that
                // sample is not checked.
                if (event.position > 0 && !inChord(bytes[1]))
                    return fault("note-on of a pitch whose key is not held", event);
                ++sounding[channel][bytes[1]];
                ++noteOns;
            }
            else if (ownNoteOff)
            {
                if (bytes[1] > 127)
                    return fault("note-off with a data byte above 127", event);
                if (event.position < 0 || event.position > std::max(0, numSamples - 1))
                    return fault("note-off outside the block", event);
                if (--sounding[channel][bytes[1]] < 0)
                    return fault("note-off for a note that was not sounding on its channel", event);
            }
            else
            {
                const auto first = unmatchedInput.begin() + static_cast<std::ptrdiff_t>(firstUnmatched);
                const auto match =
                    std::find_if(first, unmatchedInput.end(),
                                 [&](const Event& in) { return !in.matched && in.sameAs(event); });
                if (match == unmatchedInput.end())
                    return fault("event that is neither the arpeggiator's nor passed through", event);
                match->matched = true;
                while (firstUnmatched < unmatchedInput.size() && unmatchedInput[firstUnmatched].matched)
                    ++firstUnmatched;
            }
        }
        for (; nextKey < unmatchedInput.size(); ++nextKey)
            countKey(unmatchedInput[nextKey]);
        return {};
    }

    /** After a transport stop every note-on must have had its note-off. */
    std::string checkNothingSounds() const
    {
        for (std::size_t channel = 0; channel < sounding.size(); ++channel)
            for (std::size_t note = 0; note < 128; ++note)
                if (sounding[channel][note] != 0)
                    return "note " + std::to_string(note) + " on channel " + std::to_string(channel + 1) +
                           " still sounds after the transport stopped (" +
                           std::to_string(sounding[channel][note]) + " note-ons without note-off)";
        return {};
    }

    int noteOnCount() const noexcept { return noteOns; }

    /** What the chord may hold in the blocks to come: the keys' copies up to `octaves`
        octaves (1 to 4), and, when `latch` is on, keys already let go. The defaults (one
        octave, no latch) allow only the keys down. */
    void setChordRules(int octaves, bool latch)
    {
        octaveCount = std::clamp(octaves, 1, 4);
        latchOn = latch;
    }

    /** Step offsets move a note up to two octaves either way and fold what leaves 0-127 back
        by octaves, so with offsets on any pitch may sound while a chord is held. */
    void allowPitchOffsets(bool allowed) { pitchOffsetsOn = allowed; }

    static constexpr int maximumEventsPerBlock = 2048;

private:
    /** An event as a view into its buffer. */
    struct Event
    {
        int position = 0;
        const juce::uint8* bytes = nullptr;
        int size = 0;
        bool matched = false;

        static Event from(const juce::MidiMessageMetadata& metadata)
        {
            return {metadata.samplePosition, metadata.data, metadata.numBytes};
        }

        bool sameAs(const Event& other) const
        {
            return position == other.position && size == other.size &&
                   std::equal(bytes, bytes + size, other.bytes);
        }
    };

    /** Follows the keys as the arpeggiator counts them (note-ons of a pitch minus the note-offs
        that answer them, on any channel). The arpeggiator also forgets keys at transport
        changes, so its count is never above this one: a note-on of a pitch counted here as
        up is a fault. */
    void countKey(const Event& in)
    {
        const auto* bytes = in.bytes;
        if (in.size < 2 || bytes[1] > 127)
            return;
        const int status = bytes[0] & 0xf0;
        const bool velocityValid = in.size >= 3 && bytes[2] < 0x80;
        auto& count = keysDown[bytes[1]];
        if (status == 0x90 && velocityValid && bytes[2] != 0)
        {
            // A latched chord lasts until a key goes down while none is: the arpeggiator,
            // whose counts are never above these, starts its new chord there or earlier.
            if (std::all_of(keysDown.begin(), keysDown.end(), [](int down) { return down == 0; }))
                latched.fill(false);
            latched[bytes[1]] = true;
            count = std::min(count + 1, 255);
        }
        else if ((status == 0x80 || (status == 0x90 && velocityValid)) && count > 0)
            --count;
    }

public:
    /** Whether the arpeggiator's chord may hold this key under the current rules: a key down,
        or, with latch on, one let go since the chord began. */
    bool mayHold(int key) const
    {
        return key >= 0 && key < 128 &&
               (keysDown[static_cast<std::size_t>(key)] > 0 ||
                (latchOn && latched[static_cast<std::size_t>(key)]));
    }

private:
    /** Whether a note-on of this pitch can come from the chord under the current rules. */
    bool inChord(int pitch) const
    {
        if (pitchOffsetsOn)
            return true;
        for (int octave = 0; octave < octaveCount; ++octave)
        {
            if (mayHold(pitch - 12 * octave))
                return true;
        }
        return false;
    }

    std::string fault(const char* what, const Event& event) const
    {
        auto text = std::string(what) + " in block " + std::to_string(blocks) + " at sample " +
                    std::to_string(event.position) + ":";
        for (int i = 0; i < event.size; ++i)
            text += " " + std::to_string(event.bytes[i]);
        return text;
    }

    std::vector<Event> unmatchedInput;
    std::array<std::array<int, 128>, 16> sounding{}; // by channel and pitch
    std::array<int, 128> keysDown{};
    std::array<bool, 128> latched{}; // every key pressed since a press with no key down
    int octaveCount = 1;
    bool latchOn = false;
    bool pitchOffsetsOn = false;
    int noteOns = 0;
    int blocks = 0;
};
} // namespace noteweft
