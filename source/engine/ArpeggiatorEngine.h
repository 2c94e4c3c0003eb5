#pragma once

#include "engine/ChordLatch.h"
#include "engine/EngineSettings.h"
#include "engine/FixedCapacityList.h"
#include "engine/HeldNoteSet.h"
#include "engine/KeyPressCounts.h"
#include "engine/LiveActivity.h"
#include "engine/OctaveExpandedChord.h"
#include "engine/OrderedMidiWriter.h"
#include "engine/PendingNoteOff.h"
#include "engine/RememberedValue.h"
#include "engine/ScheduledNote.h"
#include "engine/TransportInfo.h"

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

    /** Room reserved in the MIDI buffers so that steady-state blocks do not allocate. */
    static constexpr int midiBufferReserveBytes = 8192;

    /** The most events a block's output holds, passed-through messages included. JUCE's VST3
        wrapper hands at most this many to the host and silently drops the rest, so a block
        that would hold more leaves out note-ons, never a note-off. */
    static constexpr int maximumEventsPerBlock = 2048;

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

    /** The chord, the sounding note, the MIDI arriving and the tempo in use, as the last
        block left them: written by the audio thread, safe to read on any thread. */
    const LiveActivity& getLiveActivity() const noexcept { return live; }

    // Read access for tests and diagnostics.
    const HeldNoteSet& getHeldNotes() const noexcept { return heldNotes; }
    const AlgorithmBase* getCurrentAlgorithm() const noexcept { return currentAlgorithm; }

    /** Added to sample positions before they are truncated to whole samples: the host's
        position arrives as a double in quarter notes, so a note due exactly on a sample is
        often computed a hair before it and would otherwise land one sample early. */
    static constexpr double roundingAllowanceSamples = 1.0e-4;

private:
    using NoteOnBytes = std::array<std::uint8_t, 3>;

    /** A note-on or a note-off of a held key, at its sample in the block. */
    struct KeyEvent
    {
        int sample = 0;
        int note = 0;
        bool isPress = false;
        int velocity = 0; // of a press
    };

    // Block routine pieces, in the order processMidi runs them.
    void selectAlgorithm(int type, bool linearAfresh);
    void updateTransport(std::int64_t blockStartTicks, juce::AudioPlayHead* playHead);
    double getStepLength(double tempo, int numerator, int denominator) const;
    bool handleTransportChanges();
    double blockQuarterNotes() const noexcept;
    TransportInfo::StepOrigin gridOrigin() const noexcept;
    bool carryStepsOverLengthChange(double quarterNotes);
    void readIncomingMidi(juce::MidiBuffer& midi, int numSamples, bool transportJustStopped);
    void applyKeyEvent(const KeyEvent& key);
    void scheduleSteps(double position);
    void scheduleNote(double position, double step, bool allowAdvance);
    unsigned namesDrawnAtStep(bool allowAdvance, double step) const noexcept;
    std::optional<NoteOnBytes> generateNote(const ScheduledNote& planned, int noteOnOffset);
    double getGate(double step, const StepDraws& draws) const;
    int getVelocity(double step, const StepDraws& draws, int note) const;
    int keyVelocityOf(int note) const noexcept;
    void writeNoteOff(int note, int channel, int offset);
    void writeNoteOffsUpTo(std::int64_t lastOffset);
    void writeNoteOffsOfPitch(int note, int channel, int offset);
    void writeAllNoteOffsAt(int offset);
    bool hasRoomForAnotherNote() const noexcept;
    void advanceFreeRunningClock(int numSamples);
    void resetEngine(bool clearHeldNotes);

    const HostBehaviour host;
    EngineSettings settings;              // of the current block
    std::uint32_t linearChosenAfresh = 0; // the settings' count when the last block began
    double sampleRate = 44100.0;

    TransportInfo transport;
    HeldNoteSet heldNotes;    // the chord: the keys down and, with latch on, the latched notes
    KeyPressCounts keyCounts; // note-ons of each held pitch still waiting for their note-off
    std::array<std::uint8_t, 128> keyVelocities{}; // of each pitch's latest press; kept after it
    ChordLatch latch;
    OctaveExpandedChord octaveChord;                         // what the note orders play over
    FixedCapacityList<KeyEvent, keyEventCapacity> keyEvents; // of the current block
    bool notesChanged = false;
    bool lastChordInPlayedOrder = false; // the chord of the previous note was in played order
    PendingNoteOffs pendingNoteOffs;
    ScheduledNotes scheduledNotes;
    std::atomic<bool> algorithmChangePending{false};
    std::atomic<int> patternStepNow{-1};
    LiveActivity live;
    AlgorithmBase* currentAlgorithm = nullptr;
    double lastScheduledStep = -1.0;
    bool wasPlaying = false;
    double freeRunSamples = 0.0;

    // Backward jumps are seen on the clock itself: the host's quarter-note position while
    // the transport plays, the free-running sample count while it is stopped.
    double clockPosition = 0.0;
    double lastClockPosition = 0.0;
    bool hasLastClockPosition = false;

    // The host's transport in quarter notes: the position it gave last, run on through the
    // blocks it played since, at the start of the current block (then the next one).
    std::optional<double> hostClock;
    std::optional<double> lastHostTempo;
    bool clockFollowsHost = false;  // this block's position is the host's, given or run on
    bool clockIsRunOn = false;      // ... run on, as the host gave none
    bool clockFollowedHost = false; // the same two for the previous block
    bool clockWasRunOn = false;
    std::optional<double> positionWhereTransportStopped; // in the block where it stopped

    // The step length of the previous block, to carry the plans over a change of it.
    double tempo = 120.0;
    SpeedType speedType = SpeedType::note;
    bool stepsAreTime = false;          // "msec" steps: evenly spaced in time, not on the song's grid
    std::optional<double> hostBarStart; // where the host's current bar began, in quarter notes
    double lastStepLength = 0.0;        // 0: nothing to carry over
    double lastStepSeconds = 0.0;
    std::uint32_t stepCount = 0;          // the count new plans belong to (ScheduledNote::stepCount)
    std::uint32_t algorithmStepCount = 0; // the count of the last step the algorithm was given

    // The free-running clock in quarter notes: anchored anew when the tempo changes while
    // the transport is stopped, so that the position carries on instead of jumping.
    double freeRunOriginSamples = 0.0;
    double freeRunOriginQuarterNotes = 0.0;
    int freeRunSamplesPerQuarter = 0;
    int freeRunStartOffset = 0; // the block sample at which an idle free-running clock starts

    int eventsWritten = 0; // in the current block, passed-through messages included

    std::int64_t samplesProcessed = 0;
    // Of the current block, rounded up to a whole number. Kept as a double: a step longer than
    // the int range (absurd tempos) must still map positions to the same samples as the
    // clock, or a note could land before the key that starts it.
    double samplesPerStep = 1.0;
    juce::MidiBuffer passThrough;
    OrderedMidiWriter output; // the block's own events, after the pass-through ones

    // Quotients of the previous block, reused while their inputs stay the same.
    RememberedValue<2> samplesPerQuarterOfTempo;
    RememberedValue<3> ticksPerStepOfTempo;
    RememberedValue<4> stepSecondsOfLength;
    RememberedValue<3> stepsOfBlock;
    RememberedValue<2> stepsOfPart;

    // One object per algorithm, made with the engine (off the audio thread); selection only
    // switches currentAlgorithm between them and starts the chosen one afresh.
    std::unique_ptr<AlgorithmBase> randomAlgorithm;
    std::unique_ptr<AlgorithmBase> linearAlgorithm;
    std::unique_ptr<AlgorithmBase> spiralAlgorithm;
};
} // namespace noteweft
