#pragma once

#include "AtomicSetting.h"
#include "EngineSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace noteweft
{

/** The settings of the Random note order. */
struct RandomParameters
{
    Setting<std::int64_t> key{0};
    Setting<bool> replace{false};
};

/** The settings of the Linear note order. */
struct LinearParameters
{
    Setting<std::int32_t> direction{0};
    Setting<bool> zigzag{false};
    Setting<bool> restart{false};
};

/** The settings of the Spiral note order. */
struct SpiralParameters
{
    Setting<std::int32_t> start_position{1};
    Setting<std::int32_t> direction{0};
};

/** Everything the user can set: the eight algorithm settings (not host parameters) and the
    fourteen host-automatable parameters, owned by the processor's parameter tree. */
class ParameterSet
{
public:
    static constexpr const char* treeType = "VORDA-PARAMETERS";

    explicit ParameterSet(juce::AudioProcessor& processor);

    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;

    /** Stores a fresh random 64-bit number in the key. */
    void newRandomKey();

    /** Sends, on the message thread, the change messages of settings that the audio thread
        has written since the last call. */
    void deliverPendingChanges();

    /** What the engine reads, from the atomic parameters and settings: the one hand-over
        from the settings to the audio thread, made once per block. */
    EngineSettings engineSettings() const noexcept;

    /** Writes, from the audio thread, what the engine made of an older algorithm number:
        Linear with the direction that number meant. */
    void storeConvertedAlgorithm(const EngineSettings& converted) noexcept;

    RandomParameters randomParameters;
    LinearParameters linearParameters;
    SpiralParameters spiralParameters;
    Setting<std::int32_t> algorithm{0};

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

    juce::AudioProcessorValueTreeState& getTree() noexcept { return *tree; }

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
};

/** The "speed_bar" range: 1 to 32 steps per bar, normalised 0 being 32 (fast) and 1 being 1
    (slow), snapped to whole numbers. */
juce::NormalisableRange<float> makeSpeedBarRange();

/** A value as a plain decimal number without trailing zeros ("8", "16.5"). */
juce::String formatWithoutTrailingZeros(float value);
} // namespace noteweft
