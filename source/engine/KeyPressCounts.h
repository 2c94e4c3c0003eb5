#pragma once

#include <array>
#include <cstdint>

namespace noteweft
{

/** How many note-ons of each pitch are still waiting for their note-off. Sequencers overlap
    notes of one pitch (a legato chord change), so a pitch stays held until its last note-off,
    not its first. Channels are not told apart. A count stops growing at `maximumCount`, so no
    input can overflow it. */
class KeyPressCounts
{
public:
    static constexpr int maximumCount = 255;

    /** Counts a note-on; returns true when the pitch was up before. */
    bool press(int note) noexcept
    {
        auto& count = counts[index(note)];
        if (count < maximumCount)
            ++count;
        if (count == 1)
            ++keysDown;
        return count == 1;
    }

    enum class Release
    {
        notHeld,   // no note-on is waiting for this note-off
        stillHeld, // another note-on of the pitch still is
        released   // the pitch's last note-on is answered: it is up now
    };

    Release release(int note) noexcept
    {
        auto& count = counts[index(note)];
        if (count == 0)
            return Release::notHeld;
        if (--count != 0)
            return Release::stillHeld;
        --keysDown;
        return Release::released;
    }

    bool isDown(int note) const noexcept { return counts[index(note)] != 0; }

    /** Whether any key at all is down. */
    bool anyDown() const noexcept { return keysDown != 0; }

    void clear() noexcept
    {
        counts.fill(0);
        keysDown = 0;
    }

private:
    static std::size_t index(int note) noexcept { return static_cast<std::size_t>(note & 0x7f); }

    std::array<std::uint8_t, 128> counts{};
    int keysDown = 0; // pitches whose count is not 0
};
} // namespace noteweft
