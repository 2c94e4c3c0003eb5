#include "engine/ArpeggiatorEngine.h"

#include "engine/AlgorithmType.h"
#include "engine/MidiStatus.h"
#include "algorithms/LinearAlgorithm.h"
#include "algorithms/RandomAlgorithm.h"
#include "algorithms/SpiralAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace noteweft
{

namespace
{
// A block is planned in parts of at most half a step, so that every step's note is
// planned and sent however long the host's blocks are.
constexpr double maximumPartSteps = 0.5;
} // namespace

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
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;
    algorithmChangePending.store(true);
    hasLastClockPosition = false;
    lastScheduledStep = -1.0;
    lastStepLength = 0.0;
    transport.origin = {};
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
}

void ArpeggiatorEngine::processMidi(int numSamples, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead,
                                    const EngineSettings& blockSettings)
{
    numSamples = std::max(0, numSamples);
    settings = blockSettings;
    if (latch.setEnabled(settings.latch, heldNotes, keyCounts))
        notesChanged = true;

    // A plain load first: the locked exchange is only needed when a change is waiting.
    const bool changeRequested =
        algorithmChangePending.load(std::memory_order_relaxed) && algorithmChangePending.exchange(false);
    const bool linearAfresh = settings.linearChosenAfresh != linearChosenAfresh;
    linearChosenAfresh = settings.linearChosenAfresh;
    if (changeRequested || linearAfresh)
        selectAlgorithm(settings.algorithm, linearAfresh);

    updateTransport(samplesProcessed, playHead);
    live.setTempo(tempo, clockFollowsHost);
    const bool justStopped = handleTransportChanges();
    live.addMidiMessagesArrived(midi.getNumEvents());
    readIncomingMidi(midi, numSamples, justStopped);

    // An idle free-running clock starts at the block's first key press, so the first note
    // never comes before the key that starts it.
    freeRunStartOffset = 0;
    if (!clockFollowsHost && freeRunSamples == 0.0 && heldNotes.isEmpty() && pendingNoteOffs.isEmpty())
        for (const auto& key : keyEvents)
            if (key.isPress)
            {
                freeRunStartOffset = key.sample;
                break;
            }

    const double quarterNotes = blockQuarterNotes();
    carryStepsOverLengthChange(quarterNotes);
    transport.setPosition(quarterNotes);

    const double blockSteps = stepsOfBlock.get(
        [&] { return numSamples / double(transport.samplesPerQuarter) / transport.stepLength; }, numSamples,
        transport.samplesPerQuarter, transport.stepLength);
    samplesPerStep = std::max(1.0, std::ceil(transport.stepLength * transport.samplesPerQuarter));

    // Every note-off still waiting goes out when the transport stops: near the block's end,
    // or before the first note-on of the block, which keys pressed after the stop can bring.
    bool stopNoteOffsWaiting = justStopped;

    // Plan and send in parts of at most half a step, and from each key event on: a note
    // planned or sent at a sample sees the chord as the keys left it up to that sample. A
    // note-on never goes into the last two samples of a block: from the first that would,
    // the rest wait for the next block.
    const int parts =
        int(std::clamp(std::ceil(blockSteps / maximumPartSteps), 1.0, double(std::max(1, numSamples))));
    const double partSteps = stepsOfPart.get([&] { return blockSteps / parts; }, blockSteps, parts);
    bool noteOnsDone = false;
    int nextKey = 0;
    int keysAppliedUpTo = 0; // the sample of the last key event applied
    const auto keyPosition = [&](int sample)
    { return transport.stepPosition + (sample - roundingAllowanceSamples) / samplesPerStep; };

    // Sends the planned notes that start before `untilPosition` and whose own sample lies
    // before `keySample`; a note held over from the previous block keeps its own sample.
    const auto sendPlannedNotes = [&](double untilPosition, double keySample)
    {
        while (!noteOnsDone && !scheduledNotes.isEmpty())
        {
            const ScheduledNote next = scheduledNotes[0];
            if (!(next.start < untilPosition))
                return;

            const double exactOffset =
                (next.start - transport.stepPosition) * samplesPerStep + roundingAllowanceSamples;
            if (exactOffset >= keySample)
                return;
            // Never before a key already applied: far out on the timeline (positions of many
            // million steps) a double cannot tell neighbouring samples apart.
            const int offset = std::max(
                keysAppliedUpTo, exactOffset > 0.0 ? int(std::min(exactOffset, double(numSamples))) : 0);
            if (offset >= numSamples - 2)
            {
                noteOnsDone = true;
                return;
            }

            // A note that ends where this one starts is switched off first.
            writeNoteOffsUpTo(offset);
            if (std::exchange(stopNoteOffsWaiting, false))
                writeAllNoteOffsAt(offset);
            // A block too full for a note and its note-off leaves the step silent, like a
            // step the probability leaves out.
            if (hasRoomForAnotherNote())
            {
                if (const auto noteOn = generateNote(next, offset))
                {
                    output.write(noteOn->data(), offset);
                    ++eventsWritten;
                    live.noteStarted((*noteOn)[1]);
                }
            }
            scheduledNotes.remove(0);
        }
    };
    constexpr double noKey = std::numeric_limits<double>::infinity();

    for (int part = 0; part < parts; ++part)
    {
        const double partPosition = transport.stepPosition + part * partSteps;
        const double partEnd = partPosition + partSteps;
        double segmentStart = partPosition;
        for (;;)
        {
            // Keys up to here take effect, after the notes due before them.
            while (nextKey < keyEvents.size() && keyPosition(keyEvents[nextKey].sample) <= segmentStart)
            {
                const int keySample = keyEvents[nextKey].sample;
                sendPlannedNotes(keyPosition(keySample), keySample);
                applyKeyEvent(keyEvents[nextKey++]);
                keysAppliedUpTo = std::max(keysAppliedUpTo, keySample);
            }

            if (!heldNotes.isEmpty())
                scheduleSteps(segmentStart);

            const bool keyInPart =
                nextKey < keyEvents.size() && keyPosition(keyEvents[nextKey].sample) < partEnd;
            const double segmentEnd = keyInPart ? keyPosition(keyEvents[nextKey].sample) : partEnd;
            sendPlannedNotes(segmentEnd, keyInPart ? double(keyEvents[nextKey].sample) : noKey);
            if (!keyInPart)
                break;
            segmentStart = std::max(segmentStart, segmentEnd); // the loop's start applies the key
        }
    }
    while (nextKey < keyEvents.size())
        applyKeyEvent(keyEvents[nextKey++]);
    if (stopNoteOffsWaiting)
        writeAllNoteOffsAt(std::max(0, numSamples - 2));

    writeNoteOffsUpTo(std::int64_t(numSamples) - 1);
    if (heldNotes.isEmpty())
        patternStepNow.store(-1, std::memory_order_relaxed); // the arpeggio has stopped
    live.setHeldNotes(heldNotes);
    advanceFreeRunningClock(numSamples);
    samplesProcessed += numSamples;
}

void ArpeggiatorEngine::readIncomingMidi(juce::MidiBuffer& midi, int numSamples, bool transportJustStopped)
{
    // The key events are collected here and take effect at their samples while the block is
    // planned; which note-offs find their key held (and so leave the stream) is decided on a
    // copy of the counts, which the planning then follows event by event.
    passThrough.clear();
    keyEvents.clear();
    KeyPressCounts counts = keyCounts;
    int passedThrough = 0;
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
        passThrough.addEvent(bytes, size, event.samplePosition);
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
        [&](const PendingNoteOff& entry) { return entry.endTicks - transport.blockStartTicks <= lastOffset; },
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
    const std::int64_t blockStart = transport.blockStartTicks;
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
    lastStepLength = 0.0;
    transport.origin = {};
    if (clearHeldNotes && !latch.keepsChordOverReset())
    {
        heldNotes.clear();
        keyCounts.clear();
        notesChanged = false;
    }
}

void ArpeggiatorEngine::selectAlgorithm(int type, bool linearAfresh)
{
    // The running order carries on, unless an older number chose Linear since the last block:
    // that starts Linear afresh, as choosing it from another order does.
    if (currentAlgorithm != nullptr && currentAlgorithm->getType() == type &&
        !(linearAfresh && type == AlgorithmType::Linear))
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
        return; // names no algorithm: the current one keeps running
    }

    if (chosen != nullptr)
        chosen->startFresh();
    currentAlgorithm = chosen;
}
} // namespace noteweft
