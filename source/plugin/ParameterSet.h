#pragma once

#include "engine/EngineSettings.h"
#include "plugin/AtomicSetting.h"
#include "plugin/PatternSetting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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

/** Everything the user can set: the eight algorithm settings (not host parameters) and the
    fourteen host-automatable parameters, owned by the processor's parameter tree. What each
    one is (its ID, range, saved name and engine field) is said once, in the setting list;
    this class holds their values. */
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

    /** Stores a number of the older algorithm numbering as an older document meant it: 1
        and 2 become Linear, ascending or descending, without zigzag; other numbers are
        stored as they are. Unlike writing the setting, it does not start a running Linear
        order afresh. */
    void storeOlderAlgorithm(std::int32_t number);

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

    juce::AudioParameterChoice* speed = nullptr;
    juce::AudioParameterFloat* gate = nullptr;
    juce::AudioParameterFloat* gate_range = nullptr;
    juce::AudioParameterInt* probability = nullptr;
    juce::AudioParameterInt* velocity = nullptr;
    juce::AudioParameterInt* velocity_range = nullptr;
    juce::AudioParameterFloat* timing_delay = nullptr;
    juce::AudioParameterFloat* timing_advance = nullptr;
    juce::AudioParameterChoice* speed_type = nullptr;
    juce::AudioParameterFloat* speed_bar = nullptr;
    juce::AudioParameterFloat* speed_msec = nullptr;
    juce::AudioParameterInt* octaves = nullptr;
    juce::AudioParameterBool* latch = nullptr;
    juce::AudioParameterFloat* swing = nullptr;
    juce::AudioParameterInt* pattern_length = nullptr;
    juce::AudioParameterChoice* velocity_source = nullptr;
    juce::AudioParameterInt* channel = nullptr;

    juce::AudioProcessorValueTreeState& getTree() noexcept { return *tree; }

private:
    /** The conversion of a number written to `algorithm`: an older number (1, 2) writes the
        Linear options it stands for and becomes Linear (3). */
    std::int32_t convertWrittenAlgorithm(std::int32_t number, bool choosesLinearAfresh);

    std::atomic<std::uint32_t> linearChosenAfresh{0};
    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
};

/** The "speed_bar" range: 1 to 32 steps per bar, normalised 0 being 32 (fast) and 1 being 1
    (slow), snapped to whole numbers. */
juce::NormalisableRange<float> makeSpeedBarRange();

/** A value as a plain decimal number without trailing zeros ("8", "16.5"). */
juce::String formatWithoutTrailingZeros(float value);
} // namespace noteweft
