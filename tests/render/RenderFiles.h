#pragma once

// The files the render tests hand noteweft-render (a chord file with its tempo map, a saved
// state around a document) and what they read back from the files it writes.
#include "RenderRun.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace noteweft
{

inline constexpr int ticksPerQuarter = 480;
inline constexpr int eighth = ticksPerQuarter / 2;
inline constexpr int bar = 4 * ticksPerQuarter;
inline const std::vector<int> cMajor{60, 64, 67};

struct Tempo
{
    int tick;
    double bpm;
};

/** A format-1 file: the tempo changes in a conductor track, the chords in a second track. */
inline juce::MemoryBlock chordFile(const std::vector<std::pair<int, std::vector<int>>>& chordsAtTicks,
                                   int endTick, const std::vector<Tempo>& tempos = {{0, 120.0}})
{
    juce::MidiMessageSequence conductor;
    for (const auto& tempo : tempos)
        conductor.addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(60.0e6 / tempo.bpm)),
                           tempo.tick);
    conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0);

    juce::MidiMessageSequence notes;
    for (std::size_t i = 0; i < chordsAtTicks.size(); ++i)
    {
        const int start = chordsAtTicks[i].first;
        const int end = i + 1 < chordsAtTicks.size() ? chordsAtTicks[i + 1].first : endTick;
        for (const int note : chordsAtTicks[i].second)
        {
            notes.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), start);
            notes.addEvent(juce::MidiMessage::noteOff(1, note), end);
        }
    }
    notes.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    file.addTrack(conductor);
    file.addTrack(notes);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream(bytes, false);
    file.writeTo(stream, 1);
    stream.flush();
    return bytes;
}

inline std::vector<int> pitches(const std::vector<PlayedNote>& notes)
{
    std::vector<int> result;
    for (const auto& n : notes)
        result.push_back(n.note);
    return result;
}

/** A saved block as the framework wraps an XML document: a magic number, the length, the text. */
inline juce::MemoryBlock stateBlock(const juce::String& document)
{
    juce::MemoryOutputStream stream;
    stream.writeInt(0x21324356);
    stream.writeInt(static_cast<int>(document.getNumBytesAsUTF8()) + 1);
    stream.write(document.toRawUTF8(), document.getNumBytesAsUTF8() + 1);
    return stream.getMemoryBlock();
}

/** The XML text of a saved state file, without the framework's envelope and closing zero. */
inline juce::String documentInState(const juce::File& stateFile)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(stateFile.loadFileAsData(bytes) && bytes.getSize() > 9) << stateFile.getFullPathName();
    if (bytes.getSize() <= 9)
        return {};
    return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()) + 8,
                                  static_cast<int>(bytes.getSize()) - 9);
}
} // namespace noteweft
