#pragma once

#include "algorithms/HeldNoteSet.h"
#include "engine/ChordLatch.h"
#include "engine/EngineSettings.h"
#include "engine/FixedCapacityList.h"
#include "engine/KeyPressCounts.h"
#include "engine/LiveActivity.h"
#include "engine/OctaveExpandedChord.h"
#include "engine/OrderedMidiWriter.h"
#include "engine/PendingNoteOff.h"
#include "engine/RatchetedStep.h"
#include "engine/ScheduledNote.h"
#include "engine/StepClock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace noteweft
{

class AlgorithmBase;

/** What the host the engine runs in needs of it; the processor decides from the host kind. */
struct EngineHostBehaviour
{
    /** A jump back while playing (a loop, a relocation) keeps the held chord playing from the
        new place instead of forgetting it. */
    bool backwardJumpKeepsChord = false;
};

/** The arpeggiator: takes the held chord out of each block's MIDI and plays it one note per
    step, in time with the host's transport or with its own clock while the transport is
    stopped. Runs on the audio thread without allocating or locking; prepare and release
    are called while no block is processed.

    Note end times are counted on the engine's own sample clock (every sample processed
    since construction), so an offline render gives the same notes as a real-time one. */
class ArpeggiatorEngine
{
public:
    /** Planned notes: normally one or two wait at a time; the room covers hosts that send
        many blocks too short to carry a note-on. A step that finds the list full is not
        planned. */
    static constexpr int scheduledNoteCapacity = 64;

    /** Note-offs waiting: a note lasts at most three steps plus the delay, so a handful
        wait at a time. A note whose note-off cannot be queued is not sent at all. */
    static constexpr int pendingNoteOffCapacity = 256;

    /** The most events a block's output holds, passed-through messages included. JUCE's VST3
        wrapper hands at most this many to the host and silently drops the rest, so a block
        that would hold more leaves out note-ons, never a note-off. */
    static constexpr int maximumEventsPerBlock = 2048;

    /** Room reserved in the MIDI buffers so that blocks do not allocate: a full block of
        three-byte messages. */
    static constexpr int midiBufferReserveBytes = maximumEventsPerBlock * OrderedMidiWriter::recordBytes(3);

    /** Key events of one block, applied at their samples; more pass through unread. */
    static constexpr int keyEventCapacity = 2048;

    using ScheduledNotes = FixedCapacityList<ScheduledNote, scheduledNoteCapacity>;
    using PendingNoteOffs = FixedCapacityList<PendingNoteOff, pendingNoteOffCapacity>;

    using HostBehaviour = EngineHostBehaviour;

    explicit ArpeggiatorEngine(HostBehaviour hostBehaviour = {});
    ~ArpeggiatorEngine();

    void prepare(double sampleRate, int maximumBlockSize);
    /** Forgets the held and planned notes; note-offs already due later are kept. */
    void release();

    /** Replaces the buffer's content with the messages that pass through and adds the
        arpeggiator's own, on the channel the settings of this block name. */
    void processMidi(int numSamples, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead,
                     const EngineSettings& blockSettings);

    /** Asks the next block to make the current algorithm match the "algorithm" setting.
        Safe on any thread. */
    void requestAlgorithmSelection() noexcept { algorithmChangePending.store(true); }

    /** The pattern step of the arpeggio step now due, or -1 while nothing is held. Written
        by the audio thread at each step, safe to read on any thread (the editor lights it). */
    int getPatternStepNow() const noexcept { return patternStepNow.load(std::memory_order_relaxed); }

    /** Each lane's step of the arpeggio step now due, or -1 while nothing is held. */
    struct LaneSteps
    {
        int ratchet = -1;
        int offset = -1;
        int gate = -1;
    };
    LaneSteps getLaneStepsNow() const noexcept
    {
        const std::uint32_t packed = laneStepsNow.load(std::memory_order_relaxed);
        if (packed == noLaneSteps)
            return {};
        return {int(packed & 0xff), int((packed >> 8) & 0xff), int((packed >> 16) & 0xff)};
    }

    /** The chord, the sounding note, the MIDI arriving and the tempo in use, as the last
        block left them: written by the audio thread, safe to read on any thread. */
    const LiveActivity& getLiveActivity() const noexcept { return live; }

    // Read access for tests and diagnostics.
    const HeldNoteSet& getHeldNotes() const noexcept { return heldNotes; }
    const AlgorithmBase* getCurrentAlgorithm() const noexcept { return currentAlgorithm; }

    /** Added to sample positions before they are truncated to whole samples (see StepClock). */
    static constexpr double roundingAllowanceSamples = StepClock::roundingAllowanceSamples;

private:
    /** A note-on or a note-off of a held key, at its sample in the block. */
    struct KeyEvent
    {
        int sample = 0;
        int note = 0;
        bool isPress = false;
        int velocity = 0; // of a press
    };

    /** How far the current block has been played, while processMidi walks it. */
    struct BlockProgress
    {
        int numSamples = 0;
        int nextKey = 0;          // in keyEvents: the first not applied yet
        int keysAppliedUpTo = 0;  // the sample of the last key event applied
        bool noteOnsDone = false; // a note-on fell into the last two samples: the rest wait
        // Every note-off still waiting goes out when the transport stops: near the block's
        // end, or before the first note-on of the block, which keys pressed after the stop
        // can bring.
        bool stopNoteOffsWaiting = false;
    };

    // Block routine pieces, in the order processMidi runs them. Those marked inline are its
    // steps and have no other caller: defined beside it, they are folded back into it, as a
    // call of their own would cost more than they do.
    inline void takeSettings(const EngineSettings& blockSettings);
    void selectAlgorithm(int storedType);
    inline void followTransportChange(StepClock::TransportChange change);
    void readIncomingMidi(juce::MidiBuffer& midi, int numSamples, bool transportJustStopped);
    inline int idleClockStartSample() const noexcept;
    void renumberPlans(const StepRenumbering& renumbering) noexcept;
    inline void playBlockParts(BlockProgress& block);
    inline void applyKeysUpTo(BlockProgress& block, double position);
    inline void sendPlannedNotes(BlockProgress& block, double untilPosition, double keySample);
    void applyKeyEvent(const KeyEvent& key);
    void scheduleSteps(double position);
    void scheduleNote(double position, double step, bool allowAdvance);
    unsigned namesDrawnAtStep(bool allowAdvance, double step) const noexcept;
    void generateNote(const ScheduledNote& planned, int noteOnOffset);
    void planRepeats(const ScheduledNote& planned, int record, int repeats);
    void playRepeat(const ScheduledNote& planned, int noteOnOffset);
    void soundStep(const RatchetedStep& sounding, int repeat, int noteOnOffset);
    void startNote(int note, int velocity, int channel, int noteOnOffset, double gateTicks);
    void showStepNow(int patternIndex, const StepPattern::LaneSteps& laneSteps) noexcept;
    double getGate(double step, const StepDraws& draws, int laneGate) const;
    int getVelocity(double step, const StepDraws& draws, int note) const;
    int keyVelocityOf(int note) const noexcept;
    void writeNoteOff(int note, int channel, int offset);
    void writeNoteOffsUpTo(std::int64_t lastOffset);
    void writeNoteOffsOfPitch(int note, int channel, int offset);
    void writeAllNoteOffsAt(int offset);
    bool hasRoomForAnotherNote() const noexcept;
    void resetEngine(bool clearHeldNotes);

    const HostBehaviour host;
    EngineSettings settings; // of the current block

    StepClock stepClock;      // where each block lies in steps: the plans count on it
    HeldNoteSet heldNotes;    // the chord: the keys down and, with latch on, the latched notes
    KeyPressCounts keyCounts; // note-ons of each held pitch still waiting for their note-off
    std::array<std::uint8_t, 128> keyVelocities{}; // of each pitch's latest press; kept after it
    ChordLatch latch;
    OctaveExpandedChord octaveChord;                         // what the note orders play over
    FixedCapacityList<KeyEvent, keyEventCapacity> keyEvents; // of the current block
    bool notesChanged = false;
    bool lastChordInPlayedOrder = false; // the chord of the previous note was in played order
    PendingNoteOffs pendingNoteOffs;
    ScheduledNotes scheduledNotes; // by start; with lastScheduledStep, the plans
    std::atomic<bool> algorithmChangePending{false};
    std::atomic<int> patternStepNow{-1};
    static constexpr std::uint32_t noLaneSteps = 0xffffffffu;
    std::atomic<std::uint32_t> laneStepsNow{noLaneSteps};
    // The steps sounding with repeats still to come; a few at a time, used in turn.
    std::array<RatchetedStep, 8> ratchetedSteps{};
    int nextRatchetedStep = 0;
    LiveActivity live;
    std::uint32_t chordChangesShown = 0; // the chord's change count when `live` last took it
    AlgorithmBase* currentAlgorithm = nullptr;
    double lastScheduledStep = -1.0;
    std::uint32_t algorithmStepCount = 0; // the step count of the last step the algorithm was given

    int eventsWritten = 0; // in the current block, passed-through messages included

    std::int64_t samplesProcessed = 0;
    juce::MidiBuffer passThrough;
    OrderedMidiWriter passThroughWriter; // appends, as the host's buffer comes in time order
    OrderedMidiWriter output;            // the block's own events, after the pass-through ones

    // One object per algorithm, made with the engine (off the audio thread); selection only
    // switches currentAlgorithm between them and starts the chosen one afresh.
    std::unique_ptr<AlgorithmBase> randomAlgorithm;
    std::unique_ptr<AlgorithmBase> linearAlgorithm;
    std::unique_ptr<AlgorithmBase> spiralAlgorithm;
};
} // namespace noteweft
