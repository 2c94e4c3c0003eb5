// The making of each note: probability, algorithm, velocity, gate and end time.

#include "engine/ArpeggiatorEngine.h"

#include "algorithms/AlgorithmBase.h"
#include "engine/MidiStatus.h"
#include "random/HashRandom.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

std::optional<ArpeggiatorEngine::NoteOnBytes> ArpeggiatorEngine::generateNote(const ScheduledNote& planned,
                                                                              int noteOnOffset)
{
    const double step = planned.step;
    if (heldNotes.isEmpty())
    {
        patternStepNow.store(-1, std::memory_order_relaxed);
        if (currentAlgorithm != nullptr)
            currentAlgorithm->reset();
        return std::nullopt;
    }

    // The pattern as this block has it: a rest or a tie sounds nothing of its own and asks
    // nothing of the note order; a tie lengthens the played note before it, when that starts.
    const int patternIndex = StepPattern::indexOfStep(step, settings.patternLength);
    patternStepNow.store(patternIndex, std::memory_order_relaxed);
    if (settings.pattern.kinds[std::size_t(patternIndex)] != StepKind::play)
        return std::nullopt;

    // A draw of at most 100 always passes at probability 100, so it is skipped there.
    const int probability = settings.probability;
    const auto& draws = planned.draws;
    const auto key = settings.random.key;
    if (probability < 100 && draws.get(StepDraws::probability, key, step).nextInt(101) > probability)
        return std::nullopt;

    if (currentAlgorithm == nullptr)
        return std::nullopt; // the setting named no algorithm when the first was chosen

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
    const int note = currentAlgorithm->getNextNote(step, chord, notesChanged, settings, draws);
    notesChanged = false;
    if (note < 0)
        return std::nullopt;

    // A note of this pitch still sounding on this channel ends here: its later note-off would
    // otherwise end the new note early.
    const int channel = std::clamp(settings.channel, 1, 16) - 1;
    writeNoteOffsOfPitch(note, channel, noteOnOffset);

    // Without room for its note-off the note would hang: it is not sent.
    if (pendingNoteOffs.isFull())
        return std::nullopt;

    const int velocity = StepPattern::scaledVelocity(getVelocity(step, draws, note),
                                                     settings.pattern.levels[std::size_t(patternIndex)]);
    const auto velocityByte = std::uint8_t(std::min(velocity & 0xff, 127));

    // The end on the sample clock: the note-on's sample plus the gate in samples, so a note's
    // length does not depend on where the host's block boundaries fall. A note never ends
    // before its own note-on (a negative gate plays as a note of zero length).
    // Tied steps after it add whole steps to the gated length, fixed now: a later change of
    // the pattern or a release of the keys does not move this note's end.
    const int ties = settings.pattern.tiesAfter(patternIndex, settings.patternLength);
    const auto& transport = stepClock.getTransport();
    const double gateTicks = std::trunc(
        (getGate(step, draws) + double(ties)) * double(transport.ticksPerStep) + roundingAllowanceSamples);
    const double noteOnTicks = double(transport.blockStartTicks + noteOnOffset);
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

    return NoteOnBytes{std::uint8_t(midiNoteOnStatus | channel), std::uint8_t(note & 0x7f), velocityByte};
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

double ArpeggiatorEngine::getGate(double step, const StepDraws& draws) const
{
    const float gate = settings.gate / 100.0f;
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
