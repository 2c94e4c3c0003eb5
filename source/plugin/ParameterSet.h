#pragma once

#include "engine/EngineSettings.h"
#include "plugin/AtomicSetting.h"
#include "plugin/HostParameters.h"
#include "plugin/PatternSetting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>

namespace noteweft
{

// The algorithm settings, in their groups. Their start values, saved names and engine
// fields are in the setting list (SettingList.cpp), which the constructor applies.

/** The settings of the Random note order. */
struct RandomParameters
{
    Setting<std::int64_t> key;
    Setting<bool> replace;
};

/** The settings of the Linear note order. */
struct LinearParameters
{
    Setting<std::int32_t> direction;
    Setting<bool> zigzag;
    Setting<bool> restart;
    Setting<std::int32_t> order;
};

/** The settings of the Spiral note order. */
struct SpiralParameters
{
    Setting<std::int32_t> start_position;
    Setting<std::int32_t> direction;
};

/** Everything the user can set: the algorithm settings (not host parameters) and the
    host-automatable parameters, owned by the processor's parameter tree. What each one is
    (its ID, range, saved name and engine field) is said once, in HostParameters.def and the
    setting list; this class holds their values. */
class ParameterSet
{
public:
    static constexpr const char* treeType = "VORDA-PARAMETERS";

    explicit ParameterSet(juce::AudioProcessor& processor);
    ~ParameterSet();

    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;

    /** Stores a fresh random 64-bit number in the key. */
    void newRandomKey();

    /** What the engine reads, from the atomic parameters and settings: the one hand-over
        from the settings to the audio thread, made once per block. */
    EngineSettings engineSettings() const noexcept;

    RandomParameters randomParameters;
    LinearParameters linearParameters;
    SpiralParameters spiralParameters;
    Setting<std::int32_t> algorithm;
    /** The step pattern: its steps' kinds and levels, changed as a whole. */
    PatternSetting pattern;
    /** The name of the preset the settings came from, or empty: message thread only. It is
        saved with the settings but is not one of them, and never reaches the engine. */
    juce::Value presetName;
    /** The settings as the preset left them (`Presets::settingsText`), or empty when none
        was loaded: message thread only. */
    juce::String presetSettings;

    // The host parameters, typed (`gateRange` is a juce::AudioParameterFloat*): the handles
    // the editor and the engine's snapshot read them through.
#define NOTEWEFT_HOST_PARAMETER(handle, Kind, ...) juce::AudioParameter##Kind* handle = nullptr;
#include NOTEWEFT_HOST_PARAMETER_TABLE
#undef NOTEWEFT_HOST_PARAMETER

    /** The parameter a handle names (`set[HostParameters::gateRange]`). */
    template <typename Parameter> Parameter& operator[](HostParameter<Parameter> handle) const noexcept
    {
        return *static_cast<Parameter*>(byIndex[static_cast<std::size_t>(handle.index)]);
    }

    juce::AudioProcessorValueTreeState& getTree() noexcept
    {
        return *tree;
    }

private:
    std::array<juce::RangedAudioParameter*, HostParameters::count> byIndex{};
    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
};

/** The Speed per Bars range: 1 to 32 steps per bar, normalised 0 being 32 (fast) and 1 being 1
    (slow), snapped to whole numbers. */
juce::NormalisableRange<float> makeSpeedBarRange();

/** A value as a plain decimal number without trailing zeros ("8", "16.5"). */
juce::String formatWithoutTrailingZeros(float value);
} // namespace noteweft
