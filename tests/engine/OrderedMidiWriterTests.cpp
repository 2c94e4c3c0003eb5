#include "engine/OrderedMidiWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace noteweft
{

namespace
{
struct Event
{
    int sample;
    std::uint8_t status;
    std::uint8_t note;
};

std::vector<std::uint8_t> rawBytes(const juce::MidiBuffer& buffer)
{
    return {buffer.data.begin(), buffer.data.end()};
}

juce::MidiBuffer bufferWith(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& events)
{
    juce::MidiBuffer buffer;
    for (const auto& [sample, bytes] : events)
        buffer.addEvent(bytes.data(), int(bytes.size()), sample);
    return buffer;
}
} // namespace

// The writer must leave the buffer byte for byte as addEvent would, whether it appends or
// inserts: in order, at equal positions (a later event goes after the ones already there),
// before the latest event, and among, before and after messages already in the buffer.
TEST(OrderedMidiWriter, BuildsTheSameBufferAsAddEvent)
{
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> noExisting;
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> existing{
        {0, {0xB0, 7, 100}}, {40, {0xF0, 1, 2, 3, 0xF7}}, {40, {0xC1, 3}}, {90, {0xE0, 0, 64}}};

    struct Case
    {
        const char* name;
        const std::vector<std::pair<int, std::vector<std::uint8_t>>>& before;
        std::vector<Event> writes;
    };
    const std::vector<Case> cases{
        {"in order", noExisting, {{0, 0x90, 60}, {10, 0x80, 60}, {10, 0x90, 62}, {20, 0x80, 62}}},
        {"out of order", noExisting, {{50, 0x90, 60}, {20, 0x80, 61}, {50, 0x80, 62}, {5, 0x90, 63}}},
        {"after existing", existing, {{90, 0x90, 60}, {95, 0x80, 60}}},
        {"among existing", existing, {{40, 0x80, 60}, {0, 0x90, 61}, {91, 0x90, 62}, {40, 0x80, 63}}},
        {"before existing", existing, {{-1, 0x90, 60}, {0, 0x80, 60}, {39, 0x90, 61}, {120, 0x80, 61}}},
        {"back and forth",
         existing,
         {{60, 0x90, 60}, {10, 0x80, 60}, {60, 0x90, 61}, {0, 0x80, 61}, {61, 0x90, 62}}},
        {"many at one sample", existing, std::vector<Event>(300, Event{127, 0x90, 64})},
    };

    for (const auto& testCase : cases)
    {
        auto expected = bufferWith(testCase.before);
        auto written = bufferWith(testCase.before);
        OrderedMidiWriter writer;
        writer.begin(written);
        for (const auto& event : testCase.writes)
        {
            const std::uint8_t bytes[3]{event.status, event.note, 0x40};
            expected.addEvent(bytes, 3, event.sample);
            writer.write(bytes, event.sample);
        }
        EXPECT_EQ(rawBytes(written), rawBytes(expected)) << testCase.name;
    }
}

// Messages of every length, given with more or fewer bytes than they hold, go in as addEvent
// puts them: cut at their own end, or left out when the bytes begin no message.
TEST(OrderedMidiWriter, KeepsOfEachMessageWhatAddEventKeeps)
{
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> messages{
        {0, {0xB0, 7, 100}},
        {0, {0xF0, 0x7D, 1, 2, 0xF7, 0x90, 60}}, // system exclusive, then bytes beyond its end
        {3, {0xF0, 0x7D, 1, 2}},                 // system exclusive without its end byte
        {3, {0xFF, 0x03, 0x02, 'a', 'b', 'c'}},  // meta event, one byte more than it declares
        {3, {0xFF}},
        {7, {0x90, 60, 100, 55}}, // a note-on with a byte too many
        {7, {0xC1, 5}},           // a program change: two bytes
        {7, {0xE0, 1}},           // pitch bend cut short
        {9, {0x40, 1, 2}},        // no status byte: nothing
        {2, {0xD0, 0x40}},        // earlier than the ones before
        {9, {0xF8}},
    };
    auto expected = bufferWith({{5, {0xB0, 1, 1}}});
    auto written = bufferWith({{5, {0xB0, 1, 1}}});
    OrderedMidiWriter writer;
    writer.begin(written);
    for (const auto& [sample, bytes] : messages)
    {
        expected.addEvent(bytes.data(), int(bytes.size()), sample);
        EXPECT_EQ(writer.write(bytes.data(), int(bytes.size()), sample), bytes[0] >= 0x80);
    }
    EXPECT_EQ(rawBytes(written), rawBytes(expected));
}
} // namespace noteweft
