// The making of each note: probability, algorithm, velocity, gate and end time.

#include "engine/ArpeggiatorEngine.h"

#include "algorithms/AlgorithmBase.h"
#include "engine/MidiStatus.h"
#include "random/HashRandom.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

void ArpeggiatorEngine::generateNote(const ScheduledNote& planned, int noteOnOffset)
{
    if (planned.repeat > 0)
    {
        playRepeat(planned, noteOnOffset);
        return;
    }
    const double step = planned.step;
    if (heldNotes.isEmpty())
    {
        patternStepNow.store(-1, std::memory_order_relaxed);
        laneStepsNow.store(noLaneSteps, std::memory_order_relaxed);
        if (currentAlgorithm != nullptr)
            currentAlgorithm->reset();
        return;
    }

    // The pattern as this block has it: a rest or a tie sounds nothing of its own and asks
    // nothing of the note order; a tie lengthens the played note before it, when that starts.
    const auto& pattern = settings.pattern;
    const int patternIndex = StepPattern::indexOfStep(step, settings.patternLength);
    const auto laneSteps = pattern.laneStepsOf(step);
    showStepNow(patternIndex, laneSteps);
    const StepKind kind = pattern.kinds[std::size_t(patternIndex)];
    if (!soundsNotes(kind))
        return;

    // A draw of at most 100 always passes at probability 100, so it is skipped there.
    const int probability = settings.probability;
    const auto& draws = planned.draws;
    const auto key = settings.random.key;
    if (probability < 100 && draws.get(StepDraws::probability, key, step).nextInt(101) > probability)
        return;

    if (currentAlgorithm == nullptr)
        return; // the setting named no algorithm when the first was chosen

    // After a change of step length renumbered the steps, the first note counts as the step
    // after the previous note, not as a jump.
    if (planned.stepCount != algorithmStepCount)
    {
        currentAlgorithm->continueCountAfter(step - 1.0);
        algorithmStepCount = planned.stepCount;
    }

    // Linear may follow the order the keys went down; the other orders play by pitch. A
    // switch between the two counts as a change of the chord.
    const bool playedOrder =
        currentAlgorithm == linearAlgorithm.get() && settings.linear.order == LinearOptions::playedOrder;
    if (playedOrder != lastChordInPlayedOrder)
    {
        notesChanged = true;
        lastChordInPlayedOrder = playedOrder;
    }
    const ChordView chord = playedOrder
                                ? octaveChord.expandInPlayedOrder(heldNotes, settings.octaves, notesChanged)
                                : ChordView(octaveChord.expand(heldNotes, settings.octaves, notesChanged));
    // A chord step asks the order too, so the figure around it stays where it was.
    const int note = currentAlgorithm->getNextNote(step, chord, notesChanged, settings, draws);
    notesChanged = false;
    if (note < 0)
        return;

    // What every repeat of the step plays: its notes moved by the pitch offset, the velocity
    // of each (of the key it comes from, or drawn once for the step) scaled by the level, and
    // the step's gate shared among the repeats. Tied steps after it lengthen the last repeat,
    // fixed now: a later change of the pattern or a release of the keys does not move its end.
    const int repeats = pattern.ratchetAt(laneSteps.ratchet);
    const int record = nextRatchetedStep;
    if (repeats > 1)
        nextRatchetedStep = (nextRatchetedStep + 1) % int(ratchetedSteps.size());
    RatchetedStep& sounding = ratchetedSteps[std::size_t(record)];
    sounding.step = step;
    sounding.repeats = repeats;
    sounding.channel = std::clamp(settings.channel, 1, 16) - 1;
    const double gate = getGate(step, draws, pattern.gateAt(laneSteps.gate));
    sounding.repeatGate = repeats > 1 ? gate / double(repeats) : gate;
    sounding.ties = pattern.tiesAfter(patternIndex, settings.patternLength);
    const int offset = pattern.offsetAt(laneSteps.offset);
    const int level = pattern.levels[std::size_t(patternIndex)];
    const auto velocityOf = [&](int source)
    {
        return std::uint8_t(
            std::min(StepPattern::scaledVelocity(getVelocity(step, draws, source), level) & 0xff, 127));
    };

    if (kind == StepKind::chord)
    {
        // Each pitch once, ascending; two notes an offset folds onto one pitch sound as one.
        std::array<std::int16_t, 128> sourceOf;
        sourceOf.fill(-1);
        for (const int chordNote : chord)
        {
            const int pitch = StepPattern::offsetNote(chordNote & 0x7f, offset);
            if (sourceOf[std::size_t(pitch)] < 0)
                sourceOf[std::size_t(pitch)] = std::int16_t(chordNote);
        }
        sounding.noteCount = 0;
        for (int pitch = 0; pitch < 128; ++pitch)
            if (const int source = sourceOf[std::size_t(pitch)]; source >= 0)
            {
                sounding.notes[std::size_t(sounding.noteCount)] = std::uint8_t(pitch);
                sounding.velocities[std::size_t(sounding.noteCount++)] = velocityOf(source);
            }
    }
    else
    {
        sounding.notes[0] = std::uint8_t((offset == 0 ? note : StepPattern::offsetNote(note, offset)) & 0x7f);
        sounding.velocities[0] = velocityOf(note);
        sounding.noteCount = 1;
    }

    if (repeats > 1)
        planRepeats(planned, record, repeats);
    soundStep(sounding, 0, noteOnOffset);
}

void ArpeggiatorEngine::showStepNow(int patternIndex, const StepPattern::LaneSteps& laneSteps) noexcept
{
    patternStepNow.store(patternIndex, std::memory_order_relaxed);
    laneStepsNow.store(std::uint32_t(laneSteps.ratchet) | std::uint32_t(laneSteps.offset) << 8 |
                           std::uint32_t(laneSteps.gate) << 16,
                       std::memory_order_relaxed);
}

void ArpeggiatorEngine::planRepeats(const ScheduledNote& planned, int record, int repeats)
{
    // Evenly within the step, from its humanised and swung start; a repeat that finds the
    // plans full is left out.
    for (int repeat = 1; repeat < repeats; ++repeat)
    {
        ScheduledNote later = planned;
        later.start = planned.start + double(repeat) / double(repeats);
        later.repeat = std::uint8_t(repeat);
        later.ratchetedStep = std::uint8_t(record);
        const auto laterStart =
            std::upper_bound(scheduledNotes.begin(), scheduledNotes.end(), later.start,
                             [](double value, const ScheduledNote& entry) { return value < entry.start; });
        scheduledNotes.insert(int(laterStart - scheduledNotes.begin()), later);
    }
}

void ArpeggiatorEngine::playRepeat(const ScheduledNote& planned, int noteOnOffset)
{
    // Released keys end the repeats still to come; so does a step whose record a later
    // ratcheted step has taken over.
    const auto& sounding = ratchetedSteps[std::size_t(planned.ratchetedStep) % ratchetedSteps.size()];
    if (heldNotes.isEmpty() || sounding.step != planned.step || planned.repeat >= sounding.repeats)
        return;
    soundStep(sounding, planned.repeat, noteOnOffset);
}

void ArpeggiatorEngine::soundStep(const RatchetedStep& sounding, int repeat, int noteOnOffset)
{
    const bool lastRepeat = repeat == sounding.repeats - 1;
    const double lengthSteps = sounding.repeatGate + (lastRepeat ? double(sounding.ties) : 0.0);
    const double gateTicks =
        std::trunc(lengthSteps * double(stepClock.getTransport().ticksPerStep) + roundingAllowanceSamples);
    for (int i = 0; i < sounding.noteCount; ++i)
    {
        // A block too full for another note and its note-off leaves the rest of the chord out.
        if (i > 0 && !hasRoomForAnotherNote())
            return;
        startNote(sounding.notes[std::size_t(i)], sounding.velocities[std::size_t(i)], sounding.channel,
                  noteOnOffset, gateTicks);
    }
}

void ArpeggiatorEngine::startNote(int note, int velocity, int channel, int noteOnOffset, double gateTicks)
{
    // A note of this pitch still sounding on this channel ends here: its later note-off would
    // otherwise end the new note early.
    writeNoteOffsOfPitch(note, channel, noteOnOffset);

    // Without room for its note-off the note would hang: it is not sent.
    if (pendingNoteOffs.isFull())
        return;

    // The end on the sample clock: the note-on's sample plus the gate in samples, so a note's
    // length does not depend on where the host's block boundaries fall. A note never ends
    // before its own note-on (a negative gate plays as a note of zero length).
    const double noteOnTicks = double(stepClock.getTransport().blockStartTicks + noteOnOffset);
    double endTicks = noteOnTicks + gateTicks;
    if (!(endTicks >= noteOnTicks))
        endTicks = noteOnTicks;
    endTicks = std::min(endTicks, 9.0e18);
    // Kept in order of end time (equal ends in the order of their notes), so that note-offs
    // come due, and are written, in time order.
    const PendingNoteOff noteOff{note, std::int64_t(endTicks), channel};
    const auto laterEnd =
        std::upper_bound(pendingNoteOffs.begin(), pendingNoteOffs.end(), noteOff.endTicks,
                         [](std::int64_t end, const PendingNoteOff& entry) { return end < entry.endTicks; });
    pendingNoteOffs.insert(int(laterEnd - pendingNoteOffs.begin()), noteOff);

    const std::uint8_t noteOn[3]{std::uint8_t(midiNoteOnStatus | channel), std::uint8_t(note & 0x7f),
                                 std::uint8_t(velocity)};
    output.write(noteOn, noteOnOffset);
    ++eventsWritten;
    live.noteStarted(note & 0x7f);
}

int ArpeggiatorEngine::keyVelocityOf(int note) const noexcept
{
    // A held key's own velocity; an octave copy takes the velocity of the nearest key below
    // it that it copies.
    for (int octave = 0; octave < OctaveExpandedChord::maximumOctaves; ++octave)
        if (const int key = note - 12 * octave; key >= 0 && heldNotes.contains(key))
            return std::max(1, int(keyVelocities[std::size_t(key)]));
    return settings.velocity;
}

int ArpeggiatorEngine::getVelocity(double step, const StepDraws& draws, int note) const
{
    const int centre = settings.velocityFromKeys ? keyVelocityOf(note) : settings.velocity;
    const int range = settings.velocityRange;
    if (range <= 0)
        return centre;
    const int low = std::max(1, centre - range);
    const int high = std::max(low, std::min(centre + range, 128));
    return high > low ? draws.get(StepDraws::velocity, settings.random.key, step)
                            .nextInt(juce::Range<int>(low, high))
                      : low;
}

double ArpeggiatorEngine::getGate(double step, const StepDraws& draws, int laneGate) const
{
    // A gate lane entry takes the Gate control's place; the range spreads around either.
    const float gate = (laneGate == StepPattern::gateAsControl ? settings.gate : float(laneGate)) / 100.0f;
    const float range = settings.gateRange / 100.0f;
    if (range > 0.0f)
    {
        const float low = gate - range;
        return double(low + draws.get(StepDraws::gate, settings.random.key, step).nextFloat() *
                                ((gate + range) - low));
    }
    return double(gate);
}
} // namespace noteweft
