#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace noteweft
{

/** The tempo map and time signatures of a Standard MIDI File: converts between the file's
    ticks, seconds and quarter notes, and says which tempo and time signature hold where. */
class TempoMap
{
public:
    struct Tempo
    {
        double tick = 0.0;
        double beatsPerMinute = 120.0; // quarter notes per minute
    };

    struct TimeSignature
    {
        double tick = 0.0;
        int numerator = 4;
        int denominator = 4;
    };

    /** Changes are sorted by tick (a later change at the same tick wins); without a change at
        tick 0 the file starts at 120 BPM in 4/4, as the MIDI file format defines. */
    TempoMap(int ticksPerQuarterNote, std::vector<Tempo> tempos, std::vector<TimeSignature> timeSignatures);

    /** The map of a file with ticks per quarter note, from the tempo and time-signature
        events of all its tracks; `constantBpm` replaces the file's tempo changes. */
    static TempoMap fromFile(const juce::MidiFile& file, std::optional<double> constantBpm);

    int getTicksPerQuarterNote() const noexcept { return ticksPerQuarterNote; }
    const std::vector<Tempo>& getTempos() const noexcept { return tempos; }
    const std::vector<TimeSignature>& getTimeSignatures() const noexcept { return timeSignatures; }
    bool hasTempoChanges() const noexcept { return tempos.size() > 1; }

    double secondsAtTick(double tick) const;
    double tickAtSeconds(double seconds) const;
    double quarterNotesAtSeconds(double seconds) const
    {
        return tickAtSeconds(seconds) / ticksPerQuarterNote;
    }

    double beatsPerMinuteAtTick(double tick) const { return tempoAt(tick).beatsPerMinute; }
    TimeSignature timeSignatureAtTick(double tick) const;

    /** How many bars (whole and partial) lie before `tick`, following the time signatures. */
    double barsAtTick(double tick) const;

    /** The tick where the bar holding `tick` starts: bars are counted from each time
        signature's own tick, in that signature's bar length. */
    double lastBarStartTick(double tick) const;

private:
    struct Segment
    {
        double startTick;
        double startSeconds;
        double secondsPerTick;
    };

    const Tempo& tempoAt(double tick) const;
    const Segment& segmentAtTick(double tick) const;
    const Segment& segmentAtSeconds(double seconds) const;

    int ticksPerQuarterNote;
    std::vector<Tempo> tempos;
    std::vector<TimeSignature> timeSignatures;
    std::vector<Segment> segments;
};
} // namespace noteweft
