#pragma once

// Needs juce_audio_basics alone, so that the engine's tests can use it without the plug-in
// hosting.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace noteweft
{

namespace testhost
{
/** One MIDI event at a sample position (within a block, or from the start of a passage). */
struct MidiEvent
{
    std::int64_t sample = 0;
    std::vector<std::uint8_t> bytes;

    bool isNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0; }
    bool isNoteOff() const
    {
        return bytes.size() == 3 &&
               ((bytes[0] & 0xf0) == 0x80 || ((bytes[0] & 0xf0) == 0x90 && bytes[2] == 0));
    }
    int noteNumber() const { return bytes.size() > 1 ? bytes[1] : -1; }
    int velocity() const { return bytes.size() > 2 ? bytes[2] : -1; }

    static MidiEvent noteOn(std::int64_t sample, int note, int velocity = 100, int channel = 1)
    {
        return {sample,
                {std::uint8_t(0x90 | ((channel - 1) & 0x0f)), std::uint8_t(note), std::uint8_t(velocity)}};
    }

    static MidiEvent noteOff(std::int64_t sample, int note, int channel = 1)
    {
        return {sample, {std::uint8_t(0x80 | ((channel - 1) & 0x0f)), std::uint8_t(note), 0}};
    }

    bool operator==(const MidiEvent& other) const { return sample == other.sample && bytes == other.bytes; }
};

/** How GoogleTest prints an event: "@sample: byte byte byte". */
inline void PrintTo(const MidiEvent& event, std::ostream* out)
{
    *out << "@" << event.sample << ":";
    for (auto byte : event.bytes)
        *out << " " << int(byte);
}

/** A note-on for each note of a chord, all at one sample. */
inline std::vector<MidiEvent> chordOn(std::int64_t sample, std::initializer_list<int> notes,
                                      int velocity = 100, int channel = 1)
{
    std::vector<MidiEvent> events;
    for (int note : notes)
        events.push_back(MidiEvent::noteOn(sample, note, velocity, channel));
    return events;
}

/** A note-off for each note of a chord, all at one sample. */
inline std::vector<MidiEvent> chordOff(std::int64_t sample, std::initializer_list<int> notes, int channel = 1)
{
    std::vector<MidiEvent> events;
    for (int note : notes)
        events.push_back(MidiEvent::noteOff(sample, note, channel));
    return events;
}

/** Appends the events of a block's buffer to `events`, their positions moved on by
    `blockStart`. */
inline void appendEvents(const juce::MidiBuffer& midi, std::int64_t blockStart,
                         std::vector<MidiEvent>& events)
{
    for (const auto metadata : midi)
        events.push_back({blockStart + metadata.samplePosition,
                          std::vector<std::uint8_t>(metadata.data, metadata.data + metadata.numBytes)});
}
} // namespace testhost
} // namespace noteweft
