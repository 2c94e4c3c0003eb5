#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace noteweft
{

/** The keys played on the Standalone's on-screen keyboard, handed from the message thread to
    the audio thread: a single-producer, single-consumer queue on the framework's lock-free
    FIFO. Neither side waits, locks or allocates; a press that finds the queue full is
    dropped (and its release with it, so no note is left hanging). */
class OnScreenKeys
{
public:
    static constexpr int capacity = 256;
    static constexpr int velocity = 100;

    // Message thread.

    /** Queues a key going down or up; false when the queue is full. */
    bool press(int note) noexcept { return push(note, true); }
    bool release(int note) noexcept { return push(note, false); }

    // Audio thread.

    /** Adds the keys queued since the last block to the block's MIDI at its first sample, as
        notes on channel 1, in the order played. */
    void addTo(juce::MidiBuffer& midi) noexcept;

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

private:
    struct Key
    {
        std::uint8_t note;
        bool down;
    };

    bool push(int note, bool down) noexcept;

    juce::AbstractFifo fifo{capacity};
    std::array<Key, capacity> keys{};
    // The message thread's own: presses dropped for a full queue drop their release too.
    std::array<bool, 128> pressDropped{};
};
} // namespace noteweft
