#include "MidiStreamChecker.h"
#include "ScriptedPlayHead.h"
#include "StateFixture.h"

#include "algorithms/AlgorithmType.h"
#include "engine/NoteValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace noteweft
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Plays a C major chord, held for 20 blocks of every 24, at the pace of a real audio device,
    until told to stop; then releases the keys, stops the transport and reports the first fault
    in the output. Pressing the chord again and again mixes key changes into the storm. */
class AudioThread
{
public:
    explicit AudioThread(PluginProcessor& p) : processor(p)
    {
        // The message thread moves octaves and latch at random too: the chord may hold the
        // keys' copies and keys already let go.
        checker.setChordRules(4, true);
        checker.allowPitchOffsets(true); // the storm sets random step offsets
        processor.setPlayHead(&playHead);
        thread = std::thread([this] { run(); });
    }

    ~AudioThread()
    {
        if (thread.joinable())
            finish();
    }

    int blocksPlayed() const noexcept { return blocks.load(); }

    /** False once the thread has stopped playing: told to, or at its first fault. */
    bool isPlaying() const noexcept { return !stopped.load(); }

    /** Stops the thread and returns its first fault (empty when there was none). */
    std::string finish()
    {
        keepRunning.store(false);
        thread.join();
        processor.setPlayHead(nullptr);
        return failure;
    }

    /** Note-ons played so far; safe to read while the thread runs. */
    int noteOns() const noexcept { return noteOnsPlayed.load(); }

private:
    void run()
    {
        playUntilToldOrFaulty();
        stopped.store(true);
    }

    void playUntilToldOrFaulty()
    {
        const auto blockDuration = std::chrono::duration<double>(blockSize / sampleRate);
        auto due = std::chrono::steady_clock::now();
        for (int block = 0; keepRunning.load() && failure.empty(); ++block)
        {
            juce::MidiBuffer midi;
            const int phase = block % 24;
            if (phase == 0)
                for (int note : chord)
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 7);
            else if (phase == 20)
                releaseChord(midi);
            play(midi, blockSize);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockDuration);
            std::this_thread::sleep_until(due);
        }

        if (!failure.empty())
            return;
        juce::MidiBuffer release;
        releaseChord(release);
        play(release, blockSize);
        playHead.state.isPlaying = false;
        juce::MidiBuffer none;
        play(none, blockSize);
        if (failure.empty())
            failure = checker.checkNothingSounds();
    }

    void releaseChord(juce::MidiBuffer& midi) const
    {
        for (int note : chord)
            midi.addEvent(juce::MidiMessage::noteOff(1, note, juce::uint8(64)), 3);
    }

    void play(juce::MidiBuffer& midi, int numSamples)
    {
        const auto input = midi;
        processor.processBlock(buffer, midi);
        auto fault = checker.checkBlock(input, midi, numSamples);
        if (failure.empty())
            failure = std::move(fault);
        playHead.state.advance(numSamples, sampleRate);
        noteOnsPlayed.store(checker.noteOnCount());
        blocks.fetch_add(1);
    }

    static constexpr int chord[] = {60, 64, 67};

    PluginProcessor& processor;
    // Plays at 140 BPM in 4/4; it is read and moved on the audio thread only.
    testhost::ScriptedPlayHead playHead{testhost::TransportState::playingAt(0, sampleRate, 140.0)};
    MidiStreamChecker checker;
    juce::AudioBuffer<float> buffer{2, blockSize};
    std::string failure;
    std::atomic<bool> keepRunning{true};
    std::atomic<bool> stopped{false};
    std::atomic<int> blocks{0};
    std::atomic<int> noteOnsPlayed{0};
    std::thread thread;
};

void automate(juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalisedValue);
    parameter.endChangeGesture();
}

/** Every parameter at its default, except the shortest step ("1/32", a step per ten blocks),
    so a held chord sounds on every step. */
void setPlayableParameters(PluginProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        automate(*parameter, parameter->getDefaultValue());
    auto& set = processor.getParameterSet();
    automate(*set.speed, set.speed->convertTo0to1(0.0f));
    automate(*set.speedType, set.speedType->convertTo0to1(float(int(SpeedType::note))));
    set.pattern.set(StepPattern{}); // every step plays
}

/** Runs the message loop until everything posted before this call has been delivered. */
void deliverPendingMessages()
{
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([delivered] { delivered->store(true); });
    while (!delivered->load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}

/** One change the message thread makes, chosen at random: a setting (also values the
    editor never writes), a parameter as the host automates it, a state saved and restored,
    or the editor opened or closed. */
void changeSomething(PluginProcessor& processor, juce::Random& random,
                     std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    auto& set = processor.getParameterSet();
    switch (random.nextInt(8))
    {
    case 0:
        set.algorithm.getValue() = random.nextInt(juce::Range<int>(-1, 6));
        break;
    case 1:
        set.randomParameters.key.getValue() = random.nextInt64();
        set.randomParameters.replace.getValue() = random.nextBool();
        break;
    case 2:
        set.linearParameters.direction.getValue() = random.nextInt(juce::Range<int>(-1, 3));
        set.linearParameters.zigzag.getValue() = random.nextBool();
        set.linearParameters.restart.getValue() = random.nextBool();
        set.linearParameters.order.getValue() = random.nextInt(juce::Range<int>(-1, 3));
        break;
    case 3:
        set.spiralParameters.direction.getValue() = random.nextInt(juce::Range<int>(-1, 5));
        set.spiralParameters.start_position.getValue() = random.nextInt(juce::Range<int>(-1, 3));
        {
            // The pattern changes whole while the audio thread takes it at its block starts.
            StepPattern pattern;
            for (std::size_t i = 0; i < pattern.kinds.size(); ++i)
            {
                pattern.kinds[i] = static_cast<StepKind>(random.nextInt(4));
                pattern.levels[i] = static_cast<std::uint8_t>(random.nextInt(juce::Range<int>(1, 101)));
                pattern.ratchets[i] = static_cast<std::uint8_t>(random.nextInt(juce::Range<int>(1, 5)));
                pattern.offsets[i] = static_cast<std::int8_t>(random.nextInt(juce::Range<int>(-24, 25)));
            }
            pattern.ratchetLength = static_cast<std::uint8_t>(random.nextInt(juce::Range<int>(1, 33)));
            pattern.offsetLength = static_cast<std::uint8_t>(random.nextInt(juce::Range<int>(1, 33)));
            set.pattern.set(pattern);
        }
        break;
    case 4:
        for (auto* parameter : processor.getParameters())
            automate(*parameter, random.nextFloat());
        break;
    case 5:
        // A player's setting between the wild ones, so that the storm also has notes in it.
        setPlayableParameters(processor);
        set.algorithm.getValue() = random.nextInt(juce::Range<int>(0, 5));
        break;
    case 6:
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        break;
    }
    case 7:
        if (editor != nullptr)
            editor.reset();
        else
            editor.reset(processor.createEditorIfNeeded());
        break;
    }
}
} // namespace

// Under ThreadSanitizer this is the race test of the whole plug-in; in every build it checks
// that the output stays sound MIDI with no note left hanging.
TEST(ThreadStress, MessageThreadChangesEverythingWhileTheAudioThreadPlaysAChord)
{
    PluginProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    juce::Random random(20261213);
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    AudioThread audio(processor);
    int changes = 0;
    // A fault stops the audio thread; the test then goes straight to its report.
    while (audio.isPlaying() && (audio.blocksPlayed() < 600 || changes < 400))
    {
        changeSomething(processor, random, editor);
        ++changes;
        // What the editor's live strip reads on its timer, read here at every change too.
        const auto live = processor.getLiveActivity().read();
        EXPECT_TRUE(live.soundingNote >= -1 && live.soundingNote < 128);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    editor.reset();

    // After the storm a player's setting must play again. The parameters take effect at once,
    // the algorithm once its change message has been delivered; from then on the count is
    // in blocks, so a loaded machine cannot shorten it.
    setPlayableParameters(processor);
    processor.getParameterSet().algorithm.getValue() = int(AlgorithmType::Linear);
    deliverPendingMessages();
    const int noteOnsInStorm = audio.noteOns();
    const int recoveryStart = audio.blocksPlayed();
    while (audio.isPlaying() && audio.blocksPlayed() < recoveryStart + 240)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    const auto failure = audio.finish();

    EXPECT_EQ(failure, "");
    // Each 20-block hold spans two steps of 1/32 at 140 BPM (a step is ten blocks): 20 note-ons
    // in 240 blocks, with room for a step lost at a press.
    EXPECT_GE(audio.noteOns() - noteOnsInStorm, 15) << "the chord stopped sounding after the storm";
    std::cout << "[ INFO     ] " << changes << " changes, " << noteOnsInStorm << " note-ons in the storm, "
              << audio.noteOns() - noteOnsInStorm << " after it\n";
}
} // namespace noteweft
