#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

/** Follows the MIDI a processor puts out, block by block, and reports what a receiving
    instrument would choke on.

    Only the arpeggiator writes note-ons with a velocity above zero (incoming ones never pass
    through) and, as long as the input holds no note-off of the form 0x80 n 0 (feed channel-1
    note-offs with a velocity instead), only it writes that exact note-off. Every other
    output event must be an input event passed through at its own position. */
class MidiStreamChecker
{
public:
    /** Checks one block; returns a description of the first fault, or an empty text. */
    std::string checkBlock(const juce::MidiBuffer& input, const juce::MidiBuffer& output, int numSamples)
    {
        ++blocks;
        std::vector<Event> unmatchedInput;
        for (const auto metadata : input)
            unmatchedInput.push_back(Event::from(metadata));

        for (const auto metadata : output)
        {
            const auto event = Event::from(metadata);
            const auto& bytes = event.bytes;
            const bool noteOn = bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0;
            const bool ownNoteOff = bytes.size() == 3 && bytes[0] == 0x80 && bytes[2] == 0;

            if (noteOn)
            {
                if (bytes[0] != 0x90)
                    return fault("note-on on another channel than 1", event);
                if (bytes[1] > 127 || bytes[2] > 127)
                    return fault("note-on with a data byte above 127", event);
                if (event.position < 0 || event.position > numSamples - 3)
                    return fault("note-on outside the block or in its last two samples", event);
                ++sounding[bytes[1]];
                ++noteOns;
            }
            else if (ownNoteOff)
            {
                if (bytes[1] > 127)
                    return fault("note-off with a data byte above 127", event);
                if (event.position < 0 || event.position > std::max(0, numSamples - 1))
                    return fault("note-off outside the block", event);
                if (--sounding[bytes[1]] < 0)
                    return fault("note-off for a note that was not sounding", event);
            }
            else
            {
                auto match = std::find(unmatchedInput.begin(), unmatchedInput.end(), event);
                if (match == unmatchedInput.end())
                    return fault("event that is neither the arpeggiator's nor passed through", event);
                unmatchedInput.erase(match);
            }
        }
        return {};
    }

    /** After a transport stop every note-on must have had its note-off. */
    std::string checkNothingSounds() const
    {
        for (int note = 0; note < 128; ++note)
            if (sounding[static_cast<std::size_t>(note)] != 0)
                return "note " + std::to_string(note) + " still sounds after the transport stopped (" +
                       std::to_string(sounding[static_cast<std::size_t>(note)]) +
                       " note-ons without note-off)";
        return {};
    }

    int noteOnCount() const noexcept { return noteOns; }

private:
    struct Event
    {
        int position = 0;
        std::vector<juce::uint8> bytes;

        static Event from(const juce::MidiMessageMetadata& metadata)
        {
            return {metadata.samplePosition,
                    std::vector<juce::uint8>(metadata.data, metadata.data + metadata.numBytes)};
        }

        bool operator==(const Event& other) const
        {
            return position == other.position && bytes == other.bytes;
        }
    };

    std::string fault(const char* what, const Event& event) const
    {
        auto text = std::string(what) + " in block " + std::to_string(blocks) + " at sample " +
                    std::to_string(event.position) + ":";
        for (auto byte : event.bytes)
            text += " " + std::to_string(byte);
        return text;
    }

    std::array<int, 128> sounding{};
    int noteOns = 0;
    int blocks = 0;
};
