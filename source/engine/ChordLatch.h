#pragma once

#include "algorithms/HeldNoteSet.h"
#include "engine/KeyPressCounts.h"

namespace noteweft
{

/** Latch: while on, letting go of keys leaves their notes in the chord. The first key pressed
    while no key is down starts a new chord; keys pressed while others are down join it. A
    latched chord is what the player asked to keep, so it also survives the transport resets
    that forget held keys. */
class ChordLatch
{
public:
    /** Takes the block's setting. Turning latch off drops, at once, every note whose key is
        up; returns whether that changed the chord. */
    bool setEnabled(bool on, HeldNoteSet& chord, const KeyPressCounts& keys) noexcept
    {
        const bool turnedOff = enabled && !on;
        enabled = on;
        if (!turnedOff)
            return false;
        bool changed = false;
        for (int pitch = 0; pitch < 128; ++pitch)
            if (!keys.isDown(pitch) && chord.remove(pitch))
                changed = true;
        return changed;
    }

    bool isEnabled() const noexcept { return enabled; }

    /** Called before a key press is counted: the first key after all were let go replaces
        the latched chord. */
    void beforePress(HeldNoteSet& chord, const KeyPressCounts& keys) const noexcept
    {
        if (enabled && !keys.anyDown())
            chord.clear();
    }

    /** Whether a key that has just come up leaves the chord. */
    bool releaseRemovesNote() const noexcept { return !enabled; }

    /** Whether a transport start, stop or jump back keeps the chord and the keys down. */
    bool keepsChordOverReset() const noexcept { return enabled; }

private:
    bool enabled = false;
};
} // namespace noteweft
