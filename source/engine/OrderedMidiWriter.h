#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace noteweft
{

/** Writes messages into a MidiBuffer that may already hold other events. JUCE's addEvent
    searches the buffer from its start for the place of every new event, so a block with many
    events costs time quadratic in their number; a host tempo so high that every sample is a
    step gives thousands, and a host may hand over thousands of messages to pass through.
    This writer remembers where its last event went and, for an event at or after that one,
    searches on from there; an earlier event goes through addEvent. Either way the buffer ends
    up exactly as addEvent alone would have left it: an event goes after every event at or
    before its sample position, and it keeps only as many bytes as addEvent keeps. The
    records it inserts have addEvent's layout (sample position, size, bytes). */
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
    void write(const std::uint8_t* bytes, int samplePosition) { write(bytes, 3, samplePosition); }

    /** Writes the message at `bytes` (at most `maxBytes` of them) at the given sample
        position; returns false when the bytes begin no message and nothing was written, as
        addEvent writes nothing then. */
    bool write(const std::uint8_t* bytes, int maxBytes, int samplePosition)
    {
        const int size = messageLength(bytes, maxBytes);
        if (size <= 0 || size > std::numeric_limits<std::uint16_t>::max())
            return false;

        if (samplePosition < cursorTime)
        {
            // Goes in before the cursor: everything there lies at or before cursorTime.
            buffer->addEvent(bytes, size, samplePosition);
            cursor += headerSize + size;
            return true;
        }

        auto& data = buffer->data;
        while (cursor < data.size() && timeAt(cursor) <= samplePosition)
            cursor += headerSize + sizeAt(cursor);

        data.insertMultiple(cursor, 0, headerSize + size);
        auto* record = data.begin() + cursor;
        juce::writeUnaligned<juce::int32>(record, samplePosition);
        juce::writeUnaligned<juce::uint16>(record + sizeof(juce::int32), juce::uint16(size));
        std::memcpy(record + headerSize, bytes, std::size_t(size));
        cursor += headerSize + size;
        cursorTime = samplePosition;
        return true;
    }

    /** The bytes a record of `size` message bytes takes in a MidiBuffer. */
    static constexpr int recordBytes(int size) noexcept { return headerSize + size; }

private:
    static constexpr int headerSize = int(sizeof(juce::int32) + sizeof(juce::uint16));

    /** How many of the bytes addEvent keeps: a system-exclusive message up to its end byte,
        a meta event as long as it says, a channel or system message as long as its status
        byte says; nothing for bytes that begin with no status byte. */
    static int messageLength(const std::uint8_t* data, int maxBytes) noexcept
    {
        if (maxBytes <= 0)
            return 0;
        const unsigned status = data[0];
        if (status == 0xf0 || status == 0xf7)
        {
            int length = 1;
            while (length < maxBytes)
                if (data[length++] == 0xf7)
                    break;
            return length;
        }
        if (status == 0xff)
        {
            if (maxBytes == 1)
                return 1;
            const auto declared = juce::MidiMessage::readVariableLengthValue(data + 1, maxBytes - 1);
            return std::min(maxBytes, declared.value + 2 + declared.bytesUsed);
        }
        if (status >= 0x80)
            return std::min(maxBytes, juce::MidiMessage::getMessageLengthFromFirstByte(std::uint8_t(status)));
        return 0;
    }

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
