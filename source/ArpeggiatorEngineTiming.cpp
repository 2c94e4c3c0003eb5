// The step clock: transport reading, step length, transport changes, planning of note
// starts and the free-running clock.

#include "ArpeggiatorEngine.h"

#include "HostKind.h"
#include "NoteValues.h"
#include "ParameterSet.h"
#include "random/HashRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double defaultTempo = 120.0;
constexpr int defaultNumerator = 4;
constexpr int defaultDenominator = 4;

// Converts a non-negative double to int without overflow.
int toIntRoundedUp(double value) noexcept
{
    return int(std::clamp(std::ceil(value), 1.0, 2147483647.0));
}
} // namespace

void ArpeggiatorEngine::updateTransport(std::int64_t blockStartTicks, juce::AudioPlayHead* playHead)
{
    transport.blockStartTicks = blockStartTicks;
    double tempo = defaultTempo;
    int numerator = defaultNumerator;
    int denominator = defaultDenominator;

    if (playHead != nullptr)
    {
        if (const auto position = playHead->getPosition())
        {
            transport.isPlaying = position->getIsPlaying();

            // A tempo or time signature the arithmetic cannot use counts as missing.
            if (const auto bpm = position->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 0.0)
                tempo = *bpm;
            if (const auto signature = position->getTimeSignature();
                signature && signature->numerator > 0 && signature->denominator > 0)
            {
                numerator = signature->numerator;
                denominator = signature->denominator;
            }
            transport.stepLength = getStepLength(tempo, numerator, denominator);
            if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite(*ppq))
                transport.setPosition(*ppq);
        }
    }

    // The tempo counts beats of the time signature's denominator per minute.
    const double beatLength = 4.0 / denominator;
    transport.samplesPerQuarter = toIntRoundedUp(sampleRate * 60.0 / (beatLength * tempo));

    if (!transport.isPlaying)
    {
        transport.stepLength = getStepLength(tempo, numerator, denominator);
        transport.setPosition(freeRunSamples / transport.samplesPerQuarter);
    }

    const double stepsPerSecond = (beatLength * tempo) / (transport.stepLength * 60.0);
    transport.ticksPerStep = std::int64_t(std::clamp(sampleRate / stepsPerSecond, 1.0, 9.0e15));
}

double ArpeggiatorEngine::getStepLength(double tempo, int numerator, int denominator) const
{
    const double beatLength = 4.0 / denominator;
    double length = 1.0;
    switch (parameters.speed_type->getIndex())
    {
    case speedTypeNote:
        length =
            noteValues[std::size_t(std::clamp(parameters.speed->getIndex(), 0, int(noteValues.size()) - 1))]
                .quarterNotes;
        break;
    case speedTypeBar:
        length = numerator * beatLength / parameters.speed_bar->get();
        break;
    case speedTypeMsec:
        length = parameters.speed_msec->get() / (1000.0 / (tempo / 60.0 * beatLength));
        break;
    default:
        break;
    }
    // Extreme tempos or signatures must not stop the clock or make it undefined.
    return std::isfinite(length) && length > 0.0 ? length : 1.0;
}

bool ArpeggiatorEngine::handleTransportChanges()
{
    const bool playingChanged = transport.isPlaying != wasPlaying;
    wasPlaying = transport.isPlaying;

    if (transport.stepPosition < lastStepPosition)
    {
        // In Cubase a loop or relocation keeps the held chord playing from the new place;
        // elsewhere the held notes are forgotten.
        lastStepPosition = transport.stepPosition;
        resetEngine(!(isCubase(hostType) && !playingChanged));
    }
    else
    {
        lastStepPosition = transport.stepPosition;
        if (playingChanged)
            resetEngine(true);
    }
    return playingChanged && !transport.isPlaying;
}

void ArpeggiatorEngine::scheduleSteps(double position)
{
    const auto split = TransportInfo::splitStepPosition(position);

    // The current step is planned directly only when nothing was planned for it yet; the
    // next one is planned during the second half of the current step, and only then may it
    // start early.
    if (split.index > lastScheduledStep)
        scheduleNote(position, split.index, false);
    if (split.fraction > 0.5 && split.index >= lastScheduledStep)
        scheduleNote(position, split.index + 1.0, true);
}

void ArpeggiatorEngine::scheduleNote(double position, double step, bool allowAdvance)
{
    const float low = allowAdvance ? parameters.timing_advance->get() : 0.0f;
    const float high = parameters.timing_delay->get();

    // With no room between the limits the shift is the limit itself, whatever the draw.
    float shift = low;
    if (high != low)
        shift = hashRandom("Humanize", key(), step).nextFloat() * (high - low) + low;

    const double start = step + double(shift) / 100.0;
    if (start >= position)
    {
        const ScheduledNote note{step, start};
        const auto laterStart =
            std::upper_bound(scheduledNotes.begin(), scheduledNotes.end(), start,
                             [](double value, const ScheduledNote& entry) { return value < entry.start; });
        if (scheduledNotes.insert(int(laterStart - scheduledNotes.begin()), note))
            lastScheduledStep = step;
    }
    else if (allowAdvance)
    {
        // The early start has passed: the same draw, spread over the delay only.
        scheduleNote(position, step, false);
    }
}

void ArpeggiatorEngine::advanceFreeRunningClock(int numSamples)
{
    if (transport.isPlaying)
        return;
    if (heldNotes.isEmpty() && pendingNoteOffs.isEmpty())
        freeRunSamples = 0.0;
    else
        freeRunSamples += numSamples;
}
