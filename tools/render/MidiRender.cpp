#include "MidiRender.h"

#include "engine/OrderedMidiWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace noteweft
{

namespace
{
constexpr int metaTempo = 0x51;
constexpr int metaTimeSignature = 0x58;
constexpr int metaKeySignature = 0x59;
constexpr int metaMarker = 0x06;

bool belongsToConductor(const juce::MidiMessage& message)
{
    const int type = message.getMetaEventType();
    return type == metaTempo || type == metaTimeSignature || type == metaKeySignature || type == metaMarker;
}

bool isNoteOn(const juce::MidiMessage& m)
{
    return m.isNoteOn();
} // velocity > 0
bool isNoteOff(const juce::MidiMessage& m)
{
    return m.isNoteOff(true);
} // 0x8n, or 0x9n velocity 0

/** Converts between the file's ticks and the render's sample positions. */
class Timeline
{
public:
    Timeline(const TempoMap& map, double rate) : tempoMap(map), sampleRate(rate)
    {
        for (const auto& tempo : tempoMap.getTempos())
            tempoSamples.push_back(sampleAtTick(tempo.tick));
        for (const auto& signature : tempoMap.getTimeSignatures())
            signatureSamples.push_back(sampleAtTick(signature.tick));
    }

    /** The sample an event at `tick` goes to: the last one at or before its exact time, as a
        plug-in places the steps it plans, so that a key and a step at the same tick share a
        sample (the key counts for the step) at any sample rate. The allowance takes up the
        rounding error of the conversion, which would otherwise put an event that falls on a
        sample one sample early. */
    std::int64_t sampleAtTick(double tick) const
    {
        constexpr double roundingAllowanceSamples = 1.0e-4;
        return static_cast<std::int64_t>(
            std::floor(tempoMap.secondsAtTick(tick) * sampleRate + roundingAllowanceSamples));
    }

    double tickAtSample(std::int64_t sample) const
    {
        return tempoMap.tickAtSeconds(static_cast<double>(sample) / sampleRate);
    }

    /** The samples where the tempo or the time signature changes, in order. */
    std::vector<std::int64_t> changeSamples() const
    {
        auto samples = tempoSamples;
        samples.insert(samples.end(), signatureSamples.begin(), signatureSamples.end());
        std::sort(samples.begin(), samples.end());
        return samples;
    }

    testhost::TransportState transportAt(std::int64_t sample, bool playing) const
    {
        // A change takes effect from the sample it was rounded to, also where that sample's
        // own tick, read back, falls a hair before the change.
        const auto& tempo = tempoMap.getTempos()[lastAtOrBefore(tempoSamples, sample)];
        const auto& signature = tempoMap.getTimeSignatures()[lastAtOrBefore(signatureSamples, sample)];
        const double tick = std::max(tickAtSample(sample), 0.0);
        const double ticksPerQuarter = tempoMap.getTicksPerQuarterNote();

        testhost::TransportState transport;
        transport.isPlaying = playing;
        transport.ppqPosition = tick / ticksPerQuarter;
        transport.bpm = tempo.beatsPerMinute;
        transport.timeSignature =
            juce::AudioPlayHead::TimeSignature{signature.numerator, signature.denominator};
        transport.ppqPositionOfLastBarStart =
            tempoMap.lastBarStartTick(std::max(tick, signature.tick)) / ticksPerQuarter;
        transport.timeInSamples = sample;
        return transport;
    }

private:
    static std::size_t lastAtOrBefore(const std::vector<std::int64_t>& samples, std::int64_t sample)
    {
        const auto after = std::upper_bound(samples.begin(), samples.end(), sample);
        return after == samples.begin() ? 0 : static_cast<std::size_t>(after - samples.begin() - 1);
    }

    const TempoMap& tempoMap;
    double sampleRate;
    std::vector<std::int64_t> tempoSamples;
    std::vector<std::int64_t> signatureSamples;
};

/** A message that is not a note-on or note-off, at the tick the output file gives it: what a
    render must hand back untouched. */
struct PlacedMessage
{
    double tick = 0.0;
    std::vector<std::uint8_t> bytes;

    bool operator<(const PlacedMessage& other) const
    {
        return tick < other.tick || (tick == other.tick && bytes < other.bytes);
    }
};

bool isNoteMessage(const juce::MidiMessage& m)
{
    return m.isNoteOnOrOff();
}

PlacedMessage placed(const juce::MidiMessage& message, double tick)
{
    const auto* data = message.getRawData();
    return {tick, std::vector<std::uint8_t>(data, data + message.getRawDataSize())};
}

/** How many of `sent` are missing from `received` (same bytes at the same tick). */
int countMissing(std::vector<PlacedMessage> sent, std::vector<PlacedMessage> received)
{
    std::sort(sent.begin(), sent.end());
    std::sort(received.begin(), received.end());
    std::vector<PlacedMessage> missing;
    std::set_difference(sent.begin(), sent.end(), received.begin(), received.end(),
                        std::back_inserter(missing));
    return static_cast<int>(missing.size());
}

/** A length of time in hours, minutes and seconds, for a length far beyond a day too. */
juce::String durationText(double seconds)
{
    const auto whole = static_cast<std::int64_t>(std::floor(std::min(seconds, 1.0e15)));
    return juce::String(whole / 3600) + " h " + juce::String(whole / 60 % 60) + " min " +
           juce::String(whole % 60) + " s";
}
} // namespace

std::optional<RenderInput> readRenderInput(const juce::MemoryBlock& fileBytes,
                                           std::optional<double> constantBpm, juce::String& error)
{
    juce::MidiFile file;
    juce::MemoryInputStream stream(fileBytes, false);
    int fileType = 0;
    // The events exactly as the file has them: a key struck again before its note-off is
    // struck again, as a host playing the file sends it, with no note-off put in between.
    constexpr bool insertNoteOffs = false;
    if (fileBytes.isEmpty() || !file.readFrom(stream, insertNoteOffs, &fileType))
    {
        error = "not a Standard MIDI File, or a damaged one";
        return std::nullopt;
    }
    if (fileType == 2)
    {
        // Each track of a format 2 file is a song of its own, with its own tempo map.
        error = "a format 2 MIDI file holds separate songs, one per track; only format 0 and 1 files can be "
                "played";
        return std::nullopt;
    }
    if (file.getTimeFormat() < 0)
    {
        error = "the file counts time in SMPTE frames; only files with ticks per quarter note can be played";
        return std::nullopt;
    }
    if (file.getTimeFormat() == 0)
    {
        error =
            "the file's header gives 0 ticks per quarter note, so its events have no time; a damaged file";
        return std::nullopt;
    }

    RenderInput input;
    input.tempoMap = TempoMap::fromFile(file, constantBpm);

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack(t))
        {
            const auto& message = holder->message;
            const double tick = std::max(0.0, message.getTimeStamp());
            input.endTick = std::max(input.endTick, tick);
            if (message.isMetaEvent())
            {
                if (belongsToConductor(message))
                {
                    if (message.isTempoMetaEvent())
                    {
                        if (constantBpm || message.getTempoSecondsPerQuarterNote() <= 0.0)
                            continue;
                        input.tempoFromFile = true;
                    }
                    auto copy = message;
                    copy.setTimeStamp(tick);
                    input.conductor.push_back(copy);
                }
                continue;
            }
            input.events.push_back({tick, message});
        }
    }

    // One playing order for all tracks: by time, note-offs before other events at the same
    // time (so a note repeated on another track is released before it is struck again),
    // otherwise in track order.
    auto order = [](const RenderInput::Event& e) { return isNoteOff(e.message) ? 0 : 1; };
    std::stable_sort(input.events.begin(), input.events.end(),
                     [&](const RenderInput::Event& a, const RenderInput::Event& b)
                     { return a.tick < b.tick || (a.tick == b.tick && order(a) < order(b)); });
    std::stable_sort(input.conductor.begin(), input.conductor.end(),
                     [](const juce::MidiMessage& a, const juce::MidiMessage& b)
                     { return a.getTimeStamp() < b.getTimeStamp(); });

    // Rendering plays every block of the file's length, however empty.
    if (const double seconds = input.tempoMap.secondsAtTick(input.endTick); !(seconds <= longestInputSeconds))
    {
        error = "the file plays for " + durationText(seconds) + "; at most " +
                juce::String(static_cast<int>(longestInputSeconds / 3600.0)) + " hours can be rendered";
        return std::nullopt;
    }

    if (!input.tempoFromFile)
    {
        // The output states the tempo it was played at, also when the file only implied it.
        auto tempo = juce::MidiMessage::tempoMetaEvent(
            static_cast<int>(std::lround(60.0e6 / input.tempoMap.beatsPerMinuteAtTick(0.0))));
        tempo.setTimeStamp(0.0);
        input.conductor.insert(input.conductor.begin(), tempo);
    }
    return input;
}

juce::MemoryBlock standardMidiFile(const std::vector<juce::MidiMessageSequence>& tracks,
                                   int ticksPerQuarterNote, int format)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarterNote);
    for (const auto& track : tracks)
        file.addTrack(track);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream(bytes, false);
    file.writeTo(stream, format);
    stream.flush();
    return bytes;
}

std::vector<NoteSpan> collectNoteSpans(const std::vector<RenderInput::Event>& events, double endTick)
{
    std::vector<NoteSpan> spans;
    // For each channel and note, the index in `spans` of the note sounding now, or -1.
    std::array<std::array<int, 128>, 16> sounding;
    for (auto& channel : sounding)
        channel.fill(-1);

    for (const auto& event : events)
    {
        const auto& m = event.message;
        if (!isNoteOn(m) && !isNoteOff(m))
            continue;
        auto& slot = sounding[static_cast<std::size_t>(m.getChannel() - 1)]
                             [static_cast<std::size_t>(m.getNoteNumber())];
        if (slot >= 0)
        {
            spans[static_cast<std::size_t>(slot)].endTick = event.tick;
            slot = -1;
        }
        if (isNoteOn(m))
        {
            slot = static_cast<int>(spans.size());
            spans.push_back({event.tick, endTick, m.getNoteNumber(), m.getVelocity()});
        }
    }
    return spans;
}

RenderResult renderMidi(const RenderInput& input, const RenderSettings& settings, BlockProcessor& processor,
                        const std::function<void(double)>& progress)
{
    const Timeline timeline(input.tempoMap, settings.sampleRate);
    const std::int64_t blockSize = std::max(1, settings.blockSize);

    // The transport plays up to the file's end plus the tail (at least one sample past the
    // file's last message, so that it is played) and stops exactly there. The stopping block
    // is one sample long, so the notes still sounding end on the stop's own tick.
    const auto lastMessageSample = timeline.sampleAtTick(input.endTick);
    const std::int64_t playingEnd =
        lastMessageSample + std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(
                                                          settings.tailSeconds * settings.sampleRate)));
    constexpr std::int64_t stoppingBlockLength = 1;

    RenderResult result;
    std::vector<RenderInput::Event> output;
    std::vector<PlacedMessage> otherMessagesSent;
    std::vector<PlacedMessage> otherMessagesReceived;
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    OrderedMidiWriter midiWriter; // appends: addEvent would search the block from its start each time
    std::size_t nextInput = 0;
    const std::int64_t progressInterval = 256;

    // A play head states one tempo and time signature per block, so blocks also end where the
    // file changes either: a note starting at a change then gets the new tempo's length.
    const auto changeSamples = timeline.changeSamples();
    auto nextChange = changeSamples.begin();

    // Blocks play until the stop; one more block, with the transport stopped, follows it.
    std::int64_t start = 0;
    std::int64_t blocks = 0;
    for (bool playing = true;; playing = start < playingEnd)
    {
        std::int64_t length = stoppingBlockLength;
        if (playing)
        {
            while (nextChange != changeSamples.end() && *nextChange <= start)
                ++nextChange;
            length = std::min(blockSize, playingEnd - start);
            if (nextChange != changeSamples.end())
                length = std::min(length, *nextChange - start);
        }
        const auto transport = timeline.transportAt(start, playing);

        midi.clear();
        midiWriter.begin(midi);
        const auto otherMessagesSentBefore = otherMessagesSent.size();
        const auto otherMessagesReceivedBefore = otherMessagesReceived.size();
        int blockEvents = 0;
        while (playing && nextInput < input.events.size())
        {
            const auto& event = input.events[nextInput];
            const auto sample = std::max<std::int64_t>(start, timeline.sampleAtTick(event.tick));
            if (sample >= start + length)
                break;
            midiWriter.write(event.message.getRawData(), event.message.getRawDataSize(),
                             static_cast<int>(sample - start));
            ++blockEvents;
            ++result.eventsIn;
            result.notesIn += isNoteOn(event.message) ? 1 : 0;
            // Where the output would have it, had it come through untouched.
            if (!isNoteMessage(event.message))
            {
                ++result.otherMessagesIn;
                otherMessagesSent.push_back(placed(event.message, std::round(timeline.tickAtSample(sample))));
            }
            ++nextInput;
        }

        processor.processBlock(transport, static_cast<int>(length), midi);

        for (const auto metadata : midi)
        {
            const auto tick = std::round(timeline.tickAtSample(start + metadata.samplePosition));
            const auto message = metadata.getMessage();
            output.push_back({tick, message});
            if (!isNoteMessage(message))
                otherMessagesReceived.push_back(placed(message, tick));
        }

        // What a block cannot carry is counted on its own; the messages of such a block are
        // not also counted as moved on the way through the plug-in.
        if (blockEvents > settings.maximumEventsPerBlock)
        {
            result.eventsNotCarried += blockEvents - settings.maximumEventsPerBlock;
            if (blockEvents > result.mostEventsInABlock)
            {
                result.mostEventsInABlock = blockEvents;
                result.fullestBlockTick = std::round(timeline.tickAtSample(start));
            }
            otherMessagesSent.resize(otherMessagesSentBefore);
            otherMessagesReceived.resize(otherMessagesReceivedBefore);
        }

        if (output.size() > static_cast<std::size_t>(settings.maximumEventsOut))
        {
            result.failure = "the plug-in played more than " + juce::String(settings.maximumEventsOut) +
                             " events in the first " +
                             durationText(static_cast<double>(start + length) / settings.sampleRate) +
                             "; a render writes at most " + juce::String(settings.maximumEventsOut);
            return result;
        }

        if (progress && blocks++ % progressInterval == 0)
            progress(static_cast<double>(start) / static_cast<double>(playingEnd));
        if (!playing)
            break;
        start += length;
    }

    result.otherMessagesMissing =
        countMissing(std::move(otherMessagesSent), std::move(otherMessagesReceived));
    result.samples = start + stoppingBlockLength;
    result.seconds = static_cast<double>(result.samples) / settings.sampleRate;
    result.endTick = std::max(input.endTick, timeline.tickAtSample(result.samples));

    juce::MidiMessageSequence conductor;
    for (const auto& message : input.conductor)
        conductor.addEvent(message);

    juce::MidiMessageSequence played;
    played.addEvent(juce::MidiMessage::textMetaEvent(3, "Noteweft"), 0.0);
    for (auto& event : output)
    {
        ++result.eventsOut;
        result.notesOut += isNoteOn(event.message) ? 1 : 0;
        event.message.setTimeStamp(event.tick);
        played.addEvent(event.message);
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote(input.tempoMap.getTicksPerQuarterNote());
    file.addTrack(conductor);
    file.addTrack(played);
    juce::MemoryOutputStream stream(result.midiFile, false);
    file.writeTo(stream, 1);
    stream.flush();

    result.inputNotes = collectNoteSpans(input.events, input.endTick);
    result.outputNotes = collectNoteSpans(output, result.endTick);
    if (progress)
        progress(1.0);
    return result;
}
} // namespace noteweft
