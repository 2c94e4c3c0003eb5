#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace juce
{
// The framework's own step of its message loop: dispatches one pending message and returns
// false at once when none is waiting (runDispatchLoopUntil would sleep for a millisecond).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace fuzzing
{
/** The framework, with this thread as its message thread, for the whole fuzzing run. It is
    never shut down: libFuzzer leaves through exit(), where the framework's own static
    objects may already be gone. */
inline void initialiseFramework()
{
    static auto* framework = new juce::ScopedJuceInitialiser_GUI;
    juce::ignoreUnused(framework);
}

/** Delivers every message waiting on the message thread, as the host's loop would between
    two calls. */
inline void deliverMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

/** Aborts with the two values shown, so that libFuzzer records the input as a finding. */
template <typename Value>
void require(bool condition, const char* what, const Value& actual, const Value& expected)
{
    if (condition)
        return;
    std::ostringstream text;
    text << what << "\n  got:      " << actual << "\n  expected: " << expected << "\n";
    std::fputs(text.str().c_str(), stderr);
    std::abort();
}

inline void require(bool condition, const std::string& what)
{
    if (condition)
        return;
    std::fputs((what + "\n").c_str(), stderr);
    std::abort();
}
} // namespace fuzzing
