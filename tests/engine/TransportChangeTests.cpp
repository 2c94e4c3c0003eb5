// What the step clock reports from two blocks' readings of the transport.

#include "engine/TransportChange.h"

#include <gtest/gtest.h>

#include <optional>

namespace noteweft
{

// Each case feeds two consecutive block readings to the classifier and names the change it must
// report. A flip of the play state wins over any clock or position change. While playing, a switch
// between the own clock and a host position wins over the position. Otherwise only a backward move
// is reported.
TEST(TransportChange, IsClassifiedFromThePreviousAndTheCurrentReading)
{
    // Free-running positions count samples, so 480 to 960 is merely running on, while 960 back to
    // 0 is still reported as moved back even when stopped.
    constexpr auto freeRunning = TransportClock::freeRunning;
    constexpr auto host = TransportClock::host;
    // A run-on reading counts as the same clock as the host: host at 8.0 then run-on at 8.25
    // reports none, not switchedClock.
    constexpr auto runOn = TransportClock::hostRunOn;
    // An empty previous position, as after a prepare, leaves nothing to compare, so a drop to 2.0
    // reports none; a start is still reported.
    constexpr std::optional<double> unknown;
    struct Case
    {
        // Streamed into the failure message, so a failing expectation names its case.
        const char* what;
        // Readings are braced as playing, clock, position and, for host positions, the step length
        // that bounds the tolerance after a run-on.
        TransportReading previous, current;
        TransportChange change;
    };
    // Host positions are in quarter notes, free-running ones in samples; steps of 0.5.
    const Case cases[] = {
        {"stopped, at rest", {false, freeRunning, 0.0}, {false, freeRunning, 0.0}, TransportChange::none},
        {"stopped, running on",
         {false, freeRunning, 480.0},
         {false, freeRunning, 960.0},
         TransportChange::none},
        {"stopped, back to rest",
         {false, freeRunning, 960.0},
         {false, freeRunning, 0.0},
         TransportChange::movedBack},
        {"nothing to compare with",
         {false, freeRunning, unknown},
         {false, freeRunning, 0.0},
         TransportChange::none},
        {"playing on", {true, host, 4.0, 0.5}, {true, host, 4.25, 0.5}, TransportChange::none},
        {"playing, standing still", {true, host, 4.0, 0.5}, {true, host, 4.0, 0.5}, TransportChange::none},
        {"a loop", {true, host, 8.0, 0.5}, {true, host, 2.0, 0.5}, TransportChange::movedBack},
        {"a loop after a prepare", {true, host, unknown, 0.5}, {true, host, 2.0, 0.5}, TransportChange::none},
        {"started", {false, freeRunning, 4800.0}, {true, host, 0.0, 0.5}, TransportChange::started},
        {"started with nothing to compare",
         {false, freeRunning, unknown},
         {true, host, 0.0, 0.5},
         TransportChange::started},
        {"stopped", {true, host, 8.0, 0.5}, {false, freeRunning, 0.0}, TransportChange::stopped},
        // A start or stop is reported as such, whatever the position did.
        {"started further back",
         {false, freeRunning, 9600.0},
         {true, freeRunning, 0.0},
         TransportChange::started},
        {"stopped further back",
         {true, freeRunning, 9600.0},
         {false, freeRunning, 0.0},
         TransportChange::stopped},
        // A host that plays without a position (on the own clock), then gives one.
        {"a first position",
         {true, freeRunning, 9600.0},
         {true, host, 0.0, 0.5},
         TransportChange::switchedClock},
        {"a first position further on",
         {true, freeRunning, 0.0},
         {true, host, 16.0, 0.5},
         TransportChange::switchedClock},
        {"back to the own clock",
         {true, host, 8.0, 0.5},
         {true, freeRunning, 0.0},
         TransportChange::switchedClock},
        {"run on", {true, host, 8.0, 0.5}, {true, runOn, 8.25, 0.5}, TransportChange::none},
        // The position run on went ahead of the host's: less than a step behind is no jump.
        {"after a run-on, a little behind",
         {true, runOn, 10.0, 0.5},
         {true, host, 9.6, 0.5},
         TransportChange::none},
        {"after a run-on, a step behind",
         {true, runOn, 10.0, 0.5},
         {true, host, 9.5, 0.5},
         TransportChange::none},
        {"after a run-on, further behind",
         {true, runOn, 10.0, 0.5},
         {true, host, 9.4, 0.5},
         TransportChange::movedBack},
        {"a longer step allows more",
         {true, runOn, 10.0, 0.5},
         {true, host, 9.4, 1.0},
         TransportChange::none},
        {"behind without a run-on",
         {true, host, 10.0, 0.5},
         {true, host, 9.6, 0.5},
         TransportChange::movedBack},
        {"behind while run on", {true, host, 10.0, 0.5}, {true, runOn, 9.6, 0.5}, TransportChange::movedBack},
    };
    // The tolerance only follows a run-on. From 10.0 with step 0.5, 9.5 is none and 9.4 is
    // movedBack, while step 1.0 lets 9.4 pass. From a plain host reading, even 9.6 is movedBack.
    for (const auto& c : cases)
        EXPECT_EQ(classifyTransportChange(c.previous, c.current), c.change) << c.what;
}
} // namespace noteweft
