/*
 * Keeps the message thread's pattern and publishes each change whole to the audio thread. It
 * mirrors the pattern in a juce::Value as steps, levels and any non-default lanes.
 */
#include "plugin/PatternSetting.h"

#include "engine/StepPatternText.h"

namespace noteweft
{

namespace
{
juce::String describe(const StepPattern& pattern)
{
    auto text =
        juce::String(StepPatternText::stepsText(pattern)) + " " + StepPatternText::levelsText(pattern);
    if (!pattern.hasDefaultLanes())
        for (const auto lane :
             {StepPatternText::Lane::ratchets, StepPatternText::Lane::offsets, StepPatternText::Lane::gates})
            text << " " << StepPatternText::laneLength(pattern, lane) << ":"
                 << StepPatternText::laneText(pattern, lane);
    return text;
}
} // namespace

PatternSetting::PatternSetting() : value(describe(pattern)) {}

void PatternSetting::set(const StepPattern& newPattern)
{
    // An equal pattern publishes nothing and leaves the value unchanged, so listeners hear
    // nothing.
    if (newPattern == pattern)
        return;
    pattern = newPattern;
    toAudioThread.publish(pattern);
    value = describe(pattern);
}
} // namespace noteweft
