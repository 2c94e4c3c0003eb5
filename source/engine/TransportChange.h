#pragma once

#include <optional>

namespace noteweft
{

/** What the transport did since the previous block. */
enum class TransportChange
{
    none,
    movedBack,    // the clock moved back (a loop, a relocation, a longer step)
    started,      // the host's transport started playing
    stopped,      // ... stopped
    switchedClock // the position moved between the host's and the free-running clock
};

/** The clock a block's position comes from. */
enum class TransportClock
{
    freeRunning, // the arpeggiator's own: the host's transport is stopped or never gave a position
    host,        // the playing host's, as it gave it
    hostRunOn    // the playing host's, run on from the last position it gave, as it gave none
};

/** The transport of one block as the step clock read it. */
struct TransportReading
{
    bool isPlaying = false;
    TransportClock clock = TransportClock::freeRunning;
    /** Where the clock stands: quarter notes on the host's clock, samples on the free-running
        one. None when there is nothing to compare with (before the first block). */
    std::optional<double> position;
    double stepLength = 1.0; // in quarter notes
};

/** What happened between two blocks' readings. Only a clock that really moved back is a jump;
    a start or stop counts in any case, and is what a jump at the same time is reported as. A
    host's position a little (less than a step) behind the one run on without it is no jump:
    the host's tempo changed meanwhile. */
constexpr TransportChange classifyTransportChange(const TransportReading& previous,
                                                  const TransportReading& current) noexcept
{
    const bool playingChanged = previous.isPlaying != current.isPlaying;
    const bool followedHost = previous.clock != TransportClock::freeRunning;
    const bool followsHost = current.clock != TransportClock::freeRunning;
    const bool sameClock = followedHost == followsHost;
    const double allowance =
        previous.clock == TransportClock::hostRunOn && current.clock == TransportClock::host
            ? current.stepLength
            : 0.0;
    const bool movedBack = !playingChanged && sameClock && previous.position && current.position &&
                           *current.position < *previous.position - allowance;

    if (movedBack)
        return TransportChange::movedBack;
    if (playingChanged)
        return current.isPlaying ? TransportChange::started : TransportChange::stopped;
    if (!sameClock)
        return TransportChange::switchedClock;
    return TransportChange::none;
}
} // namespace noteweft
