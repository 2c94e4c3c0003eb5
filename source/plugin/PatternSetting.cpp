#include "plugin/PatternSetting.h"

#include "engine/StepPatternText.h"

namespace noteweft
{

namespace
{
juce::String describe(const StepPattern& pattern)
{
    return juce::String(StepPatternText::stepsText(pattern)) + " " + StepPatternText::levelsText(pattern);
}
} // namespace

PatternSetting::PatternSetting() : value(describe(pattern)) {}

void PatternSetting::set(const StepPattern& newPattern)
{
    if (newPattern == pattern)
        return;
    pattern = newPattern;
    toAudioThread.publish(pattern);
    value = describe(pattern);
}
} // namespace noteweft
