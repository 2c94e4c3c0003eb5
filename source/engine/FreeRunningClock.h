#pragma once

namespace noteweft
{

/** The arpeggiator's own clock, for while the host's transport is stopped (or plays without
    ever giving a position). It counts the samples of the blocks in which notes sound and
    falls back to 0 in the first block in which none do. Its position in quarter notes is
    anchored anew when the tempo changes while it runs, so that it carries on instead of
    jumping. Audio thread only. */
class FreeRunningClock
{
public:
    /** The samples it ran: the position on which a jump back is seen. */
    double getSamples() const noexcept { return samples; }

    /** Takes the block's tempo, as samples per quarter note. */
    void followTempo(int samplesPerQuarter) noexcept
    {
        if (quarterSamples > 0 && quarterSamples != samplesPerQuarter && samples > 0.0)
        {
            originQuarterNotes += (samples - originSamples) / quarterSamples;
            originSamples = samples;
        }
        quarterSamples = samplesPerQuarter;
    }

    /** Carries on from a position in quarter notes (where the host's transport stopped), at
        the tempo given, so the step phase is kept. */
    void continueFrom(double quarterNotes, int samplesPerQuarter) noexcept
    {
        originSamples = samples;
        originQuarterNotes = quarterNotes;
        quarterSamples = samplesPerQuarter;
    }

    /** A block begins; a clock at rest starts at `idleStartSample` of it, so the first note
        never comes before the key that starts it. */
    void startBlock(int idleStartSample) noexcept { startOffset = samples == 0.0 ? idleStartSample : 0; }

    /** The position at the block's first sample, in quarter notes. */
    double quarterNotes() const noexcept
    {
        if (quarterSamples <= 0)
            return originQuarterNotes; // no tempo taken yet
        return originQuarterNotes + (samples - startOffset - originSamples) / quarterSamples;
    }

    /** Moves on past the block while notes sound; otherwise back to 0. */
    void endBlock(int numSamples, bool notesSounding) noexcept
    {
        if (!notesSounding)
        {
            samples = 0.0;
            originSamples = 0.0;
            originQuarterNotes = 0.0;
        }
        else
            samples += numSamples - startOffset;
    }

private:
    double samples = 0.0;
    // The position is originQuarterNotes at originSamples, and moves on at quarterSamples.
    double originSamples = 0.0;
    double originQuarterNotes = 0.0;
    int quarterSamples = 0; // 0: no tempo taken yet
    int startOffset = 0;    // the block sample at which the clock started from rest
};
} // namespace noteweft
