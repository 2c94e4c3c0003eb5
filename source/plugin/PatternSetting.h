#pragma once

#include "engine/StepPattern.h"
#include "plugin/LatestValueExchange.h"

#include <juce_data_structures/juce_data_structures.h>

namespace noteweft
{

/** The step pattern as a setting: kept and changed whole on the message thread, handed to
    the audio thread whole at a block start, so a block never sees half of a change.
    Listeners watch `getValue()`, which holds the saved "steps" and "levels" texts and
    changes with the pattern. */
class PatternSetting
{
public:
    PatternSetting();

    PatternSetting(const PatternSetting&) = delete;
    PatternSetting& operator=(const PatternSetting&) = delete;

    /** Message thread. */
    const StepPattern& get() const noexcept { return pattern; }
    /** Message thread: takes effect from the next block; listeners hear of it asynchronously. */
    void set(const StepPattern& newPattern);

    /** For listening on the message thread; writing it changes nothing. */
    juce::Value& getValue() noexcept { return value; }

    /** Audio thread: the newest pattern set, without waiting or allocating. */
    const StepPattern& takeForBlock() const noexcept { return toAudioThread.takeLatest(); }

private:
    StepPattern pattern;
    mutable LatestValueExchange<StepPattern> toAudioThread;
    juce::Value value;
};
} // namespace noteweft
