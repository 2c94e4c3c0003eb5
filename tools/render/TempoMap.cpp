/*
 * Converts between MIDI ticks and seconds, and locates tempos, time signatures and bar lines.
 * sortedWithStart turns each change list into one sorted by tick, with one change per tick and a
 * first change at tick 0. The constructor then precomputes one Segment per tempo (start tick,
 * start seconds, seconds per tick), so each conversion is a binary search plus one linear step.
 * Segments and tempos share indices, which tempoAt relies on; time signatures have no segments and
 * bar queries walk their list.
 */
#include "TempoMap.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

namespace
{
// stable_sort keeps the input order among equal ticks, so with changes at 480, 0 and 480 the
// result is [0, the second 480].
template <typename Change>
std::vector<Change> sortedWithStart(std::vector<Change> changes, const Change& start)
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });

    // Of several changes at one tick the last one holds.
    std::vector<Change> result;
    for (const auto& change : changes)
    {
        if (!result.empty() && result.back().tick == change.tick)
            result.back() = change;
        else
            result.push_back(change);
    }
    // With no change at tick 0 the default (120 BPM or 4/4) fills in: a first change at 960 leaves
    // the default holding from 0 to 960.
    if (result.empty() || result.front().tick > 0.0)
        result.insert(result.begin(), start);
    // A first change before tick 0 is treated as starting at 0, so every search has a start.
    result.front().tick = 0.0;
    return result;
}
} // namespace

// A tick count below 1 (a negative SMPTE time format) becomes 1, so the seconds per tick never
// divides by zero.
TempoMap::TempoMap(int ticks, std::vector<Tempo> tempoChanges, std::vector<TimeSignature> signatureChanges)
    : ticksPerQuarterNote(std::max(1, ticks)), tempos(sortedWithStart(std::move(tempoChanges), Tempo{})),
      timeSignatures(sortedWithStart(std::move(signatureChanges), TimeSignature{}))
{
    double seconds = 0.0;
    for (std::size_t i = 0; i < tempos.size(); ++i)
    {
        // At 480 ticks per quarter, 120 BPM at 0 and 60 BPM at 960: the first segment has 60 /
        // (120 · 480) = 1/960 s per tick, so the second starts at 960 / 960 = 1.0 s with 1/480 s
        // per tick.
        if (i > 0)
            seconds += (tempos[i].tick - segments.back().startTick) * segments.back().secondsPerTick;
        segments.push_back(
            {tempos[i].tick, seconds, 60.0 / (tempos[i].beatsPerMinute * ticksPerQuarterNote)});
    }
}

TempoMap TempoMap::fromFile(const juce::MidiFile& file, std::optional<double> constantBpm)
{
    std::vector<Tempo> tempos;
    std::vector<TimeSignature> signatures;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack(t))
        {
            const auto& message = holder->message;
            // Events before the start are moved to tick 0.
            const double tick = std::max(0.0, message.getTimeStamp());
            if (message.isTempoMetaEvent())
            {
                // A tempo of zero microseconds per quarter note is no tempo at all.
                const double secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
                // 0.5 s per quarter gives 60 / 0.5 = 120 BPM.
                if (secondsPerQuarter > 0.0)
                    tempos.push_back({tick, 60.0 / secondsPerQuarter});
            }
            else if (message.isTimeSignatureMetaEvent())
            {
                int numerator = 0;
                int denominator = 0;
                message.getTimeSignatureInfo(numerator, denominator);
                if (numerator > 0 && denominator > 0)
                    signatures.push_back({tick, numerator, denominator});
            }
        }
    }

    // Only tempos are replaced; the file's time signatures are kept.
    if (constantBpm)
        tempos = {Tempo{0.0, *constantBpm}};
    return TempoMap(file.getTimeFormat(), std::move(tempos), std::move(signatures));
}

const TempoMap::Segment& TempoMap::segmentAtTick(double tick) const
{
    // The last segment starting at or before the tick holds it; a tick before 0 falls into the
    // first segment and is extrapolated.
    auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                  [](double value, const Segment& s) { return value < s.startTick; });
    return after == segments.begin() ? segments.front() : *(after - 1);
}

const TempoMap::Segment& TempoMap::segmentAtSeconds(double seconds) const
{
    auto after = std::upper_bound(segments.begin(), segments.end(), seconds,
                                  [](double value, const Segment& s) { return value < s.startSeconds; });
    return after == segments.begin() ? segments.front() : *(after - 1);
}

const TempoMap::Tempo& TempoMap::tempoAt(double tick) const
{
    // The index is the segment's offset, valid because segments were built one per tempo.
    const auto index = static_cast<std::size_t>(&segmentAtTick(tick) - segments.data());
    return tempos[index];
}

double TempoMap::secondsAtTick(double tick) const
{
    const auto& segment = segmentAtTick(tick);
    // In the example above, tick 1200 is 1.0 + 240 / 480 = 1.5 s.
    return segment.startSeconds + (tick - segment.startTick) * segment.secondsPerTick;
}

double TempoMap::tickAtSeconds(double seconds) const
{
    const auto& segment = segmentAtSeconds(seconds);
    // The inverse: 1.5 s gives 960 + 0.5 · 480 = 1200.
    return segment.startTick + (seconds - segment.startSeconds) / segment.secondsPerTick;
}

TempoMap::TimeSignature TempoMap::timeSignatureAtTick(double tick) const
{
    auto after = std::upper_bound(timeSignatures.begin(), timeSignatures.end(), tick,
                                  [](double value, const TimeSignature& s) { return value < s.tick; });
    return after == timeSignatures.begin() ? timeSignatures.front() : *(after - 1);
}

double TempoMap::barsAtTick(double tick) const
{
    double bars = 0.0;
    // At 480 ticks per quarter, 4/4 at 0 and 3/4 at 3840, tick 4800 gives 3840 / 1920 = 2 bars
    // plus 960 / 1440 ≈ 0.667, so ≈ 2.667.
    for (std::size_t i = 0; i < timeSignatures.size() && timeSignatures[i].tick < tick; ++i)
    {
        const auto& signature = timeSignatures[i];
        const double end = i + 1 < timeSignatures.size() ? std::min(tick, timeSignatures[i + 1].tick) : tick;
        const double barTicks = ticksPerQuarterNote * 4.0 * signature.numerator / signature.denominator;
        bars += (end - signature.tick) / barTicks;
    }
    return bars;
}

double TempoMap::lastBarStartTick(double tick) const
{
    const auto signature = timeSignatureAtTick(tick);
    const double barTicks = ticksPerQuarterNote * 4.0 * signature.numerator / signature.denominator;
    // A position a hair before a bar line (the tick of a sample, read back) is on it.
    constexpr double toleranceTicks = 1.0e-6;
    // A quotient of 0.9999999995 becomes 1, not 0.
    const double bars = std::floor((tick - signature.tick) / barTicks + toleranceTicks);
    // The clamp keeps the result from falling before the signature's tick for a tick that lies
    // before it.
    return signature.tick + std::max(0.0, bars) * barTicks;
}
} // namespace noteweft
