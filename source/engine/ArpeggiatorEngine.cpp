#include "engine/ArpeggiatorEngine.h"

#include "algorithms/AlgorithmType.h"
#include "algorithms/LinearAlgorithm.h"
#include "algorithms/RandomAlgorithm.h"
#include "algorithms/SpiralAlgorithm.h"
#include "engine/MidiStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace noteweft
{

ArpeggiatorEngine::ArpeggiatorEngine(HostBehaviour hostBehaviour) : host(hostBehaviour)
{
    randomAlgorithm = std::make_unique<RandomAlgorithm>();
    linearAlgorithm = std::make_unique<LinearAlgorithm>();
    spiralAlgorithm = std::make_unique<SpiralAlgorithm>();
    passThrough.ensureSize(midiBufferReserveBytes);
}

ArpeggiatorEngine::~ArpeggiatorEngine() = default;

void ArpeggiatorEngine::prepare(double newSampleRate, int)
{
    stepClock.prepare(newSampleRate);
    algorithmChangePending.store(true);
    lastScheduledStep = -1.0;
    scheduledNotes.clear();
    heldNotes.clear();
    keyCounts.clear();
    notesChanged = false;
    passThrough.ensureSize(midiBufferReserveBytes);
}

void ArpeggiatorEngine::release()
{
    // Hosts switch a plug-in off and on again around a change of sample rate or block size.
    // The note-offs of notes already sent are kept, so that they still go out when due;
    // dropping them would leave the instrument holding those notes for ever.
    heldNotes.clear();
    keyCounts.clear();
    scheduledNotes.clear();
    live.setHeldNotes(heldNotes);
    chordChangesShown = heldNotes.changeCount();
}

void ArpeggiatorEngine::processMidi(int numSamples, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead,
                                    const EngineSettings& blockSettings)
{
    numSamples = std::max(0, numSamples);
    takeSettings(blockSettings);

    const auto change = stepClock.readTransport(samplesProcessed, playHead, settings);
    live.setTempo(stepClock.getTempo(), stepClock.followsHostTransport());
    followTransportChange(change);
    const bool justStopped = change == StepClock::TransportChange::stopped;
    live.addMidiMessagesArrived(midi.getNumEvents());
    readIncomingMidi(midi, numSamples, justStopped);
    if (const auto renumbering = stepClock.startBlock(numSamples, idleClockStartSample(), lastScheduledStep))
        renumberPlans(*renumbering);

    BlockProgress block;
    block.numSamples = numSamples;
    block.stopNoteOffsWaiting = justStopped;
    playBlockParts(block);
    while (block.nextKey < keyEvents.size())
        applyKeyEvent(keyEvents[block.nextKey++]);
    if (block.stopNoteOffsWaiting)
        writeAllNoteOffsAt(std::max(0, numSamples - 2));

    writeNoteOffsUpTo(std::int64_t(numSamples) - 1);
    if (heldNotes.isEmpty())
    {
        patternStepNow.store(-1, std::memory_order_relaxed); // the arpeggio has stopped
        laneStepsNow.store(noLaneSteps, std::memory_order_relaxed);
    }
    if (heldNotes.changeCount() != chordChangesShown)
    {
        live.setHeldNotes(heldNotes);
        chordChangesShown = heldNotes.changeCount();
    }
    stepClock.endBlock(numSamples, !heldNotes.isEmpty() || !pendingNoteOffs.isEmpty());
    samplesProcessed += numSamples;
}

inline void ArpeggiatorEngine::takeSettings(const EngineSettings& blockSettings)
{
    settings = blockSettings;
    if (latch.setEnabled(settings.latch, heldNotes, keyCounts))
        notesChanged = true;

    // A plain load first: the locked exchange is only needed when a change is waiting.
    const bool changeRequested =
        algorithmChangePending.load(std::memory_order_relaxed) && algorithmChangePending.exchange(false);
    if (changeRequested)
        selectAlgorithm(settings.algorithm);
}

inline void ArpeggiatorEngine::followTransportChange(StepClock::TransportChange change)
{
    using Change = StepClock::TransportChange;
    switch (change)
    {
    case Change::movedBack:
        // Where the host asks for it (Cubase), a loop or relocation keeps the held chord
        // playing from the new place; elsewhere the held notes are forgotten.
        resetEngine(!host.backwardJumpKeepsChord);
        break;
    case Change::started:
    case Change::stopped:
        resetEngine(true);
        break;
    case Change::switchedClock:
        resetEngine(false); // the plans counted on the other clock
        break;
    case Change::none:
        break;
    }

    // A latched chord that plays on after the stop keeps the step phase and the tempo.
    if (change == Change::stopped && !heldNotes.isEmpty())
        stepClock.continueFromStoppedTransport();
}

inline int ArpeggiatorEngine::idleClockStartSample() const noexcept
{
    // With nothing sounding, a free-running clock at rest starts at the block's first key
    // press, so the first note never comes before the key that starts it.
    if (heldNotes.isEmpty() && pendingNoteOffs.isEmpty())
        for (const auto& key : keyEvents)
            if (key.isPress)
                return key.sample;
    return 0;
}

inline void ArpeggiatorEngine::playBlockParts(BlockProgress& block)
{
    // Plan and send part by part, and from each key event on: a note planned or sent at a
    // sample sees the chord as the keys left it up to that sample.
    constexpr double noKey = std::numeric_limits<double>::infinity();
    for (int part = 0; part < stepClock.getPartCount(); ++part)
    {
        const double partEnd = stepClock.partEnd(part);
        double segmentStart = stepClock.partStart(part);
        for (;;)
        {
            applyKeysUpTo(block, segmentStart);
            if (!heldNotes.isEmpty())
                scheduleSteps(segmentStart);

            const bool keyInPart = block.nextKey < keyEvents.size() &&
                                   stepClock.positionAtSample(keyEvents[block.nextKey].sample) < partEnd;
            const double segmentEnd =
                keyInPart ? stepClock.positionAtSample(keyEvents[block.nextKey].sample) : partEnd;
            sendPlannedNotes(block, segmentEnd, keyInPart ? double(keyEvents[block.nextKey].sample) : noKey);
            if (!keyInPart)
                break;
            segmentStart = std::max(segmentStart, segmentEnd); // the loop's start applies the key
        }
    }
}

inline void ArpeggiatorEngine::applyKeysUpTo(BlockProgress& block, double position)
{
    // Each key takes effect after the notes due before it.
    while (block.nextKey < keyEvents.size() &&
           stepClock.positionAtSample(keyEvents[block.nextKey].sample) <= position)
    {
        const int keySample = keyEvents[block.nextKey].sample;
        sendPlannedNotes(block, stepClock.positionAtSample(keySample), keySample);
        applyKeyEvent(keyEvents[block.nextKey++]);
        block.keysAppliedUpTo = std::max(block.keysAppliedUpTo, keySample);
    }
}

inline void ArpeggiatorEngine::sendPlannedNotes(BlockProgress& block, double untilPosition, double keySample)
{
    // The planned notes that start before `untilPosition` and whose own sample lies before
    // `keySample`; a note held over from the previous block keeps its own sample. A note-on
    // never goes into the last two samples of a block: from the first that would, the rest
    // wait for the next block.
    while (!block.noteOnsDone && !scheduledNotes.isEmpty())
    {
        const ScheduledNote next = scheduledNotes[0];
        if (!(next.start < untilPosition))
            return;

        const double exactOffset = stepClock.sampleAtPosition(next.start);
        if (exactOffset >= keySample)
            return;
        // Never before a key already applied: far out on the timeline (positions of many
        // million steps) a double cannot tell neighbouring samples apart.
        const int offset =
            std::max(block.keysAppliedUpTo,
                     exactOffset > 0.0 ? int(std::min(exactOffset, double(block.numSamples))) : 0);
        if (offset >= block.numSamples - 2)
        {
            block.noteOnsDone = true;
            return;
        }

        // A note that ends where this one starts is switched off first.
        writeNoteOffsUpTo(offset);
        if (std::exchange(block.stopNoteOffsWaiting, false))
            writeAllNoteOffsAt(offset);
        // A block too full for a note and its note-off leaves the step silent, like a
        // step the probability leaves out.
        if (hasRoomForAnotherNote())
            generateNote(next, offset);
        scheduledNotes.remove(0);
    }
}

void ArpeggiatorEngine::readIncomingMidi(juce::MidiBuffer& midi, int numSamples, bool transportJustStopped)
{
    // The key events are collected here and take effect at their samples while the block is
    // planned; which note-offs find their key held (and so leave the stream) is decided on a
    // copy of the counts, which the planning then follows event by event.
    passThrough.clear();
    passThroughWriter.begin(passThrough);
    keyEvents.clear();
    KeyPressCounts counts = keyCounts;
    int passedThrough = 0;
    int copied = 0; // a block carries no more than this many, so no more are copied
    for (const auto event : midi)
    {
        const std::uint8_t* bytes = event.data;
        const int size = event.numBytes;
        const int status = size > 0 ? (bytes[0] & 0xf0) : 0;
        // A data byte of 128 or more is no MIDI; such a message passes through untouched.
        const bool noteByteValid = size >= 2 && bytes[1] < 0x80;
        const bool velocityByteValid = size >= 3 && bytes[2] < 0x80;
        const bool isPress =
            status == midiNoteOnStatus && noteByteValid && velocityByteValid && bytes[2] != 0;
        const bool isRelease =
            !isPress && ((status == midiNoteOffStatus && noteByteValid) ||
                         (status == midiNoteOnStatus && noteByteValid && velocityByteValid));

        // More key events than the list holds pass through, with no effect on the chord.
        if ((isPress || (isRelease && counts.isDown(bytes[1]))) && !keyEvents.isFull())
        {
            if (isPress)
                counts.press(bytes[1]);
            else
                counts.release(bytes[1]);
            keyEvents.add(
                {std::max(0, event.samplePosition), bytes[1], isPress, isPress ? int(bytes[2]) : 0});
            continue;
        }
        if (copied < maximumEventsPerBlock && passThroughWriter.write(bytes, size, event.samplePosition))
            ++copied;
        ++passedThrough;
    }

    eventsWritten = passedThrough;
    if (passedThrough + pendingNoteOffs.size() <= maximumEventsPerBlock)
    {
        midi.swapWith(passThrough);
        output.begin(midi);
        return;
    }

    // The messages passing through would leave no room for every note-off that may fall
    // due: the due note-offs go first, at the block's first sample, and the messages the
    // host could not take anyway are left out. No note-on fits into such a block.
    midi.clear();
    output.begin(midi);
    eventsWritten = 0;
    const std::int64_t lastOffset = transportJustStopped ? std::numeric_limits<std::int64_t>::max()
                                                         : std::int64_t(std::max(0, numSamples - 1));
    pendingNoteOffs.removeIf(
        [&](const PendingNoteOff& entry)
        { return entry.endTicks - stepClock.getTransport().blockStartTicks <= lastOffset; },
        [&](const PendingNoteOff& entry) { writeNoteOff(entry.note, entry.channel, 0); });

    int keptBytes = 0;
    int kept = 0;
    for (const auto event : passThrough)
    {
        if (eventsWritten + kept >= maximumEventsPerBlock)
            break;
        keptBytes += int(sizeof(juce::int32) + sizeof(juce::uint16)) + event.numBytes;
        ++kept;
    }
    midi.data.addArray(passThrough.data.begin(), keptBytes);
    eventsWritten += kept;
}

void ArpeggiatorEngine::applyKeyEvent(const KeyEvent& key)
{
    if (key.isPress)
    {
        // A note-on for a pitch already held still counts as a change of the chord.
        latch.beforePress(heldNotes, keyCounts);
        keyCounts.press(key.note);
        keyVelocities[std::size_t(key.note & 0x7f)] = std::uint8_t(key.velocity);
        heldNotes.add(key.note);
        notesChanged = true;
    }
    else if (keyCounts.release(key.note) == KeyPressCounts::Release::released && latch.releaseRemovesNote())
    {
        heldNotes.remove(key.note);
        notesChanged = true;
    }
}

bool ArpeggiatorEngine::hasRoomForAnotherNote() const noexcept
{
    // Room for the note-on, its own note-off and every note-off still waiting, any of which
    // may fall due in this block.
    return eventsWritten + 2 + pendingNoteOffs.size() <= maximumEventsPerBlock;
}

void ArpeggiatorEngine::writeNoteOff(int note, int channel, int offset)
{
    const std::uint8_t bytes[3]{std::uint8_t(midiNoteOffStatus | (channel & 0x0f)), std::uint8_t(note & 0x7f),
                                0};
    output.write(bytes, offset);
    ++eventsWritten;
    live.noteEnded(note);
}

void ArpeggiatorEngine::writeNoteOffsUpTo(std::int64_t lastOffset)
{
    const std::int64_t blockStart = stepClock.getTransport().blockStartTicks;
    pendingNoteOffs.removeIf([&](const PendingNoteOff& entry)
                             { return entry.endTicks - blockStart <= lastOffset; },
                             [&](const PendingNoteOff& entry) {
                                 writeNoteOff(entry.note, entry.channel,
                                              int(std::max<std::int64_t>(0, entry.endTicks - blockStart)));
                             });
}

void ArpeggiatorEngine::writeNoteOffsOfPitch(int note, int channel, int offset)
{
    const int pitch = note & 0x7f;
    pendingNoteOffs.removeIf(
        [&](const PendingNoteOff& entry) { return (entry.note & 0x7f) == pitch && entry.channel == channel; },
        [&](const PendingNoteOff& entry) { writeNoteOff(entry.note, entry.channel, offset); });
}

void ArpeggiatorEngine::writeAllNoteOffsAt(int offset)
{
    for (const auto& entry : pendingNoteOffs)
        writeNoteOff(entry.note, entry.channel, offset);
    pendingNoteOffs.clear();
}

void ArpeggiatorEngine::resetEngine(bool clearHeldNotes)
{
    lastScheduledStep = -1.0;
    scheduledNotes.clear();
    // Nothing is planned any more: the steps count from the new position.
    stepClock.forgetSteps();
    if (clearHeldNotes && !latch.keepsChordOverReset())
    {
        heldNotes.clear();
        keyCounts.clear();
        notesChanged = false;
    }
}

void ArpeggiatorEngine::selectAlgorithm(int storedType)
{
    // A number that names no order plays the default one, whatever played before, so that
    // the same settings always play the same notes.
    const int type = playedAlgorithm(storedType);
    // The running order carries on.
    if (currentAlgorithm != nullptr && currentAlgorithm->getType() == type)
        return;

    AlgorithmBase* chosen = nullptr;
    switch (type)
    {
    case AlgorithmType::Random:
        chosen = randomAlgorithm.get();
        break;
    case AlgorithmType::Linear:
        chosen = linearAlgorithm.get();
        break;
    case AlgorithmType::Spiral:
        chosen = spiralAlgorithm.get();
        break;
    default:
        break;
    }

    if (chosen != nullptr)
        chosen->startFresh();
    currentAlgorithm = chosen;
}
} // namespace noteweft
