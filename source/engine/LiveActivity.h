#pragma once

#include "algorithms/HeldNoteSet.h"

#include <atomic>
#include <bitset>
#include <cstdint>

namespace noteweft
{

/** What the arpeggiator is doing now, for the editor to show: the chord it plays over, the
    note it sounds, how much MIDI has arrived and the tempo its clock follows.

    The audio thread writes, any other thread reads, through atomics only: writing never
    waits, locks or allocates. A reader may see one block's chord in one half of the note
    range and the next block's in the other; the next read puts that right, which is all a
    display needs. */
class LiveActivity
{
public:
    static_assert(std::atomic<double>::is_always_lock_free, "the tempo is handed over without a lock");

    /** One reading of everything, taken by the reader. */
    struct Snapshot
    {
        std::bitset<128> heldNotes;
        /** The newest note the arpeggio started, while it sounds; -1 when none does. */
        int soundingNote = -1;
        /** The newest note started, and how many have started: a note that starts and ends
            between two readings still shows as the count moves on. */
        int lastStartedNote = -1;
        std::uint32_t notesStarted = 0;
        /** Every MIDI message that has arrived, counted. */
        std::uint32_t midiMessagesArrived = 0;
        /** In quarter notes per minute. */
        double tempo = 120.0;
        /** The tempo is the host's playing transport's; otherwise it is the free-running
            clock's, which runs while the transport is stopped. */
        bool followsHostTransport = false;
    };

    Snapshot read() const noexcept
    {
        Snapshot now;
        const auto low = heldLow.load(std::memory_order_relaxed);
        const auto high = heldHigh.load(std::memory_order_relaxed);
        for (int note = 0; note < 64; ++note)
        {
            now.heldNotes[std::size_t(note)] = ((low >> note) & 1u) != 0;
            now.heldNotes[std::size_t(note + 64)] = ((high >> note) & 1u) != 0;
        }
        now.soundingNote = sounding.load(std::memory_order_relaxed);
        // The count is stored after the note it counts, so the note read after it is as new.
        now.notesStarted = started.load(std::memory_order_acquire);
        now.lastStartedNote = lastStarted.load(std::memory_order_relaxed);
        now.midiMessagesArrived = midiArrived.load(std::memory_order_relaxed);
        now.tempo = currentTempo.load(std::memory_order_relaxed);
        now.followsHostTransport = tempoFromHost.load(std::memory_order_relaxed);
        return now;
    }

    // Audio thread.

    void setHeldNotes(const HeldNoteSet& chord) noexcept
    {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        for (const int note : chord)
        {
            const int pitch = note & 0x7f;
            if (pitch < 64)
                low |= std::uint64_t(1) << pitch;
            else
                high |= std::uint64_t(1) << (pitch - 64);
        }
        heldLow.store(low, std::memory_order_relaxed);
        heldHigh.store(high, std::memory_order_relaxed);
    }

    void noteStarted(int note) noexcept
    {
        const int pitch = note & 0x7f;
        sounding.store(pitch, std::memory_order_relaxed);
        lastStarted.store(pitch, std::memory_order_relaxed);
        started.store(started.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    /** A note-off of the pitch: the newest note no longer sounds once its own note-off
        is out; older notes ending later change nothing. */
    void noteEnded(int note) noexcept
    {
        if (sounding.load(std::memory_order_relaxed) == (note & 0x7f))
            sounding.store(-1, std::memory_order_relaxed);
    }

    void addMidiMessagesArrived(int count) noexcept
    {
        if (count > 0)
            midiArrived.store(midiArrived.load(std::memory_order_relaxed) + std::uint32_t(count),
                              std::memory_order_relaxed);
    }

    void setTempo(double quarterNotesPerMinute, bool followsHostTransport) noexcept
    {
        currentTempo.store(quarterNotesPerMinute, std::memory_order_relaxed);
        tempoFromHost.store(followsHostTransport, std::memory_order_relaxed);
    }

private:
    // One writer: the counts are read and written back by it alone, not incremented atomically.
    std::atomic<std::uint64_t> heldLow{0};
    std::atomic<std::uint64_t> heldHigh{0};
    std::atomic<int> sounding{-1};
    std::atomic<int> lastStarted{-1};
    std::atomic<std::uint32_t> started{0};
    std::atomic<std::uint32_t> midiArrived{0};
    std::atomic<double> currentTempo{120.0};
    std::atomic<bool> tempoFromHost{false};
};
} // namespace noteweft
