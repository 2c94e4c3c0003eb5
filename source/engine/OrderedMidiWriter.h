#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace noteweft
{

/** Writes three-byte channel messages into a MidiBuffer that may already hold other events.
    JUCE's addEvent searches the buffer from its start for the place of every new event, so a
    block with many events costs time quadratic in their number; a host tempo so high that
    every sample is a step gives thousands. This writer remembers where its last event went
    and, for an event at or after that one, searches on from there; an earlier event goes
    through addEvent. Either way the buffer ends up exactly as addEvent alone would have left
    it: an event goes after every event at or before its sample position. The records it
    inserts have addEvent's layout (sample position, size, bytes). */
class OrderedMidiWriter
{
public:
    void begin(juce::MidiBuffer& target) noexcept
    {
        buffer = &target;
        cursor = 0;
        cursorTime = std::numeric_limits<int>::min();
    }

    /** Writes the three bytes at `bytes` at the given sample position. */
    void write(const std::uint8_t* bytes, int samplePosition)
    {
        if (samplePosition < cursorTime)
        {
            // Goes in before the cursor: everything there lies at or before cursorTime.
            buffer->addEvent(bytes, 3, samplePosition);
            cursor += recordSize;
            return;
        }

        auto& data = buffer->data;
        while (cursor < data.size() && timeAt(cursor) <= samplePosition)
            cursor += headerSize + sizeAt(cursor);

        data.insertMultiple(cursor, 0, recordSize);
        auto* record = data.begin() + cursor;
        juce::writeUnaligned<juce::int32>(record, samplePosition);
        juce::writeUnaligned<juce::uint16>(record + sizeof(juce::int32), juce::uint16(3));
        std::memcpy(record + headerSize, bytes, 3);
        cursor += recordSize;
        cursorTime = samplePosition;
    }

private:
    static constexpr int headerSize = int(sizeof(juce::int32) + sizeof(juce::uint16));
    static constexpr int recordSize = headerSize + 3;

    int timeAt(int offset) const noexcept
    {
        return juce::readUnaligned<juce::int32>(buffer->data.begin() + offset);
    }
    int sizeAt(int offset) const noexcept
    {
        return juce::readUnaligned<juce::uint16>(buffer->data.begin() + offset + sizeof(juce::int32));
    }

    juce::MidiBuffer* buffer = nullptr;
    int cursor = 0; // byte offset just after the last event written; all before lie at or before cursorTime
    int cursorTime = std::numeric_limits<int>::min();
};
} // namespace noteweft
