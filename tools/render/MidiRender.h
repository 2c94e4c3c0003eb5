#pragma once

#include "ScriptedPlayHead.h"
#include "TempoMap.h"
#include "engine/ArpeggiatorEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace noteweft
{

/** Whatever processes the blocks of a render: normally a hosted plug-in. It receives the
    block's input events in `midi` (block-relative) and leaves its output there. */
class BlockProcessor
{
public:
    virtual ~BlockProcessor() = default;
    virtual void processBlock(const testhost::TransportState& transport, int numSamples,
                              juce::MidiBuffer& midi) = 0;
};

/** A note drawn in the piano roll, in file ticks. */
struct NoteSpan
{
    double startTick = 0.0;
    double endTick = 0.0;
    int note = 0;
    int velocity = 0;
};

/** A MIDI file made ready to play: its tempo map and the events to send, in playing order. */
struct RenderInput
{
    struct Event
    {
        double tick = 0.0;
        juce::MidiMessage message;
    };

    TempoMap tempoMap{960, {}, {}};
    std::vector<Event> events;                // everything but meta events
    std::vector<juce::MidiMessage> conductor; // tempo, time and key signatures, markers (tick time stamps)
    double endTick = 0.0;                     // the last event of the file, end-of-track included
    bool tempoFromFile = false;               // the file has a tempo event that is used
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;
    std::optional<double> constantBpm;
    int maximumEventsPerBlock = ArpeggiatorEngine::maximumEventsPerBlock; // what the plug-in's blocks carry
    // Where a render stops: at a tempo fast enough, a day of music fills any memory.
    int maximumEventsOut = 8'000'000;
};

struct RenderResult
{
    juce::String failure;       // why the render stopped without a file, or nothing
    juce::MemoryBlock midiFile; // the output Standard MIDI File
    int eventsIn = 0;
    int notesIn = 0;
    int eventsOut = 0;
    int notesOut = 0;
    // Messages other than note-ons and note-offs: how many went in, and how many of them did
    // not come out as they went in (the same bytes at the same tick of the output).
    int otherMessagesIn = 0;
    int otherMessagesMissing = 0;
    // Input events beyond what their block carries (notes included), and the block that
    // received the most, by the tick it starts at.
    int eventsNotCarried = 0;
    int mostEventsInABlock = 0;
    double fullestBlockTick = 0.0;
    double seconds = 0.0; // the length played, tail included
    std::int64_t samples = 0;
    std::vector<NoteSpan> inputNotes;
    std::vector<NoteSpan> outputNotes;
    double endTick = 0.0;
};

/** The longest a file may play: a render plays every block of it, however empty. */
constexpr double longestInputSeconds = 24.0 * 60.0 * 60.0;

/** Reads a Standard MIDI File with ticks per quarter note, its events exactly as the file has
    them, of at most `longestInputSeconds`. On failure returns nothing and sets `error` to a
    one-line reason. */
std::optional<RenderInput> readRenderInput(const juce::MemoryBlock& fileBytes,
                                           std::optional<double> constantBpm, juce::String& error);

/** Plays the input through the processor, block by block with the transport playing until
    the file's end plus the tail, then a block of one sample with the transport stopped (which
    ends the notes still sounding, on the stop's tick), and writes
    what came out into a MIDI file at the input's resolution with the same tempo map. A
    render whose output passes `maximumEventsOut` stops there with a `failure`.
    `progress` (may be empty) receives the fraction done now and then. */
RenderResult renderMidi(const RenderInput& input, const RenderSettings& settings, BlockProcessor& processor,
                        const std::function<void(double)>& progress = {});

/** A Standard MIDI File of the given format holding the tracks, as bytes. */
juce::MemoryBlock standardMidiFile(const std::vector<juce::MidiMessageSequence>& tracks,
                                   int ticksPerQuarterNote, int format = 1);

/** Pairs note-ons with their note-offs (per channel and note) into spans; a note still
    sounding at `endTick` ends there. */
std::vector<NoteSpan> collectNoteSpans(const std::vector<RenderInput::Event>& events, double endTick);
} // namespace noteweft
