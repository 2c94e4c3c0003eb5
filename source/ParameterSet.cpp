/*
 * Builds the fourteen host-automatable parameters into the processor's parameter tree and moves
 * their values, together with the eight algorithm settings, between the message and audio threads.
 * The constructor draws a random key first and then creates the tree from createLayout.
 * createLayout fills the raw pointer members through makeParameter while the layout takes
 * ownership of each parameter. engineSettings copies every value into a plain struct once per
 * block. After storeConvertedAlgorithm writes from the audio thread, deliverPendingChanges must
 * run on the message thread before listeners hear of those writes.
 */
#include "ParameterSet.h"

#include "NoteValues.h"
#include "ParameterIds.h"

#include <cmath>

namespace noteweft
{

namespace
{
// Sets the member passed by reference to a non-owning pointer before ownership of the parameter
// moves into the layout, so the member can be used once the tree has taken the layout.
template <typename Parameter, typename... Args>
std::unique_ptr<Parameter> makeParameter(Parameter*& pointer, Args&&... args)
{
    auto parameter = std::make_unique<Parameter>(std::forward<Args>(args)...);
    pointer = parameter.get();
    return parameter;
}
} // namespace

juce::NormalisableRange<float> makeSpeedBarRange()
{
    // The two conversion lambdas run the range backwards: normalised 0 gives 32 and 1 gives 1. For
    // example, the default value 8 maps to (8 - 32) / (1 - 32), about 0.774. The third lambda
    // snaps any value to a whole number.
    return juce::NormalisableRange<float>(
        1.0f, 32.0f,
        [](float start, float end, float normalised) { return (start - end) * normalised + end; },
        [](float start, float end, float value) { return (value - end) / (start - end); },
        [](float, float, float value) { return std::round(value); });
}

juce::String formatWithoutTrailingZeros(float value)
{
    // Six decimals first, so 16.5 becomes "16.500000" and is trimmed to "16.5", while 8 becomes
    // "8.000000", then "8.", then "8". Text without a point, such as "100", is never trimmed.
    auto text = juce::String(value, 6);
    if (text.containsChar('.'))
        text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    // A negative zero, or a tiny negative value that prints as zero, would otherwise show as "-0".
    return text == "-0" ? juce::String("0") : text;
}

ParameterSet::ParameterSet(juce::AudioProcessor& processor)
{
    // The key lives outside the tree, so every new instance has its own random key until a
    // restored document replaces it.
    newRandomKey();
    // The pointer members stay null until this call, because createLayout fills them.
    tree = std::make_unique<juce::AudioProcessorValueTreeState>(processor, nullptr, treeType, createLayout());
}

void ParameterSet::newRandomKey()
{
    juce::Random random;
    randomParameters.key.store(random.nextInt64());
}

// Each pending flag is cleared as its message is sent, so a second call with no new audio-thread
// writes sends nothing.
void ParameterSet::deliverPendingChanges()
{
    randomParameters.key.deliverPendingChange();
    randomParameters.replace.deliverPendingChange();
    linearParameters.direction.deliverPendingChange();
    linearParameters.zigzag.deliverPendingChange();
    linearParameters.restart.deliverPendingChange();
    spiralParameters.start_position.deliverPendingChange();
    spiralParameters.direction.deliverPendingChange();
    algorithm.deliverPendingChange();
}

EngineSettings ParameterSet::engineSettings() const noexcept
{
    EngineSettings settings;
    settings.speedIndex = speed->getIndex();
    // The cast relies on the choice list built from speedTypeNames in createLayout having the same
    // order as SpeedType.
    settings.speedType = static_cast<SpeedType>(speed_type->getIndex());
    settings.speedBar = speed_bar->get();
    settings.speedMsec = speed_msec->get();
    settings.gate = gate->get();
    settings.gateRange = gate_range->get();
    settings.probability = probability->get();
    settings.velocity = velocity->get();
    settings.velocityRange = velocity_range->get();
    settings.timingDelay = timing_delay->get();
    settings.timingAdvance = timing_advance->get();
    settings.octaves = octaves->get();
    settings.latch = latch->get();
    settings.swing = swing->get();
    settings.algorithm = algorithm.load();
    settings.random = {randomParameters.key.load(), randomParameters.replace.load()};
    settings.linear = {linearParameters.direction.load(), linearParameters.zigzag.load(),
                       linearParameters.restart.load()};
    settings.spiral = {spiralParameters.start_position.load(), spiralParameters.direction.load()};
    return settings;
}

// Only these three settings are written, and restart keeps its value. No listener is told until
// deliverPendingChanges runs.
void ParameterSet::storeConvertedAlgorithm(const EngineSettings& converted) noexcept
{
    linearParameters.direction.storeFromAudioThread(converted.linear.direction);
    linearParameters.zigzag.storeFromAudioThread(converted.linear.zigzag);
    algorithm.storeFromAudioThread(converted.algorithm);
}

juce::AudioProcessorValueTreeState::ParameterLayout ParameterSet::createLayout()
{
    using juce::ParameterID;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    juce::StringArray noteNames;
    for (const auto& noteValue : noteValues)
        noteNames.add(noteValue.name);
    // The default speed is the position of defaultNoteValueName in noteValues, so the choice index
    // and the engine's noteValues lookup share one order.
    const int defaultSpeedIndex = noteNames.indexOf(defaultNoteValueName);

    juce::StringArray speedTypes;
    for (const auto* name : speedTypeNames)
        speedTypes.add(name);

    // The second ParameterID argument is a version hint, here the parameter's place in this list,
    // from 1 to 14.
    layout.add(makeParameter(speed, ParameterID{ParameterIDs::speed, 1}, "Speed in Notes", noteNames,
                             defaultSpeedIndex));
    layout.add(makeParameter(gate, ParameterID{ParameterIDs::gate, 2}, "Gate %",
                             juce::NormalisableRange<float>(10.0f, 200.0f, 0.1f, 1.0f), 100.0f));
    layout.add(makeParameter(gate_range, ParameterID{ParameterIDs::gateRange, 3}, "Gate Range",
                             juce::NormalisableRange<float>(0.0f, 100.0f, 1.0f, 1.0f), 0.0f));
    layout.add(
        makeParameter(probability, ParameterID{ParameterIDs::probability, 4}, "Probability", 0, 100, 100));
    layout.add(makeParameter(velocity, ParameterID{ParameterIDs::velocity, 5}, "Velocity", 1, 127, 100));
    layout.add(
        makeParameter(velocity_range, ParameterID{ParameterIDs::velocityRange, 6}, "Vel. Range", 0, 64, 0));
    // Delay and Advance are percentages of a step: a value of -30 for Advance lets a note start
    // 0.3 of a step early.
    layout.add(
        makeParameter(timing_delay, ParameterID{ParameterIDs::timingDelay, 7}, "Delay", 0.0f, 30.0f, 0.0f));
    layout.add(makeParameter(timing_advance, ParameterID{ParameterIDs::timingAdvance, 8}, "Advance", -30.0f,
                             0.0f, 0.0f));
    layout.add(
        makeParameter(speed_type, ParameterID{ParameterIDs::speedType, 9}, "Speed Type", speedTypes, 0));
    // Defaults to 8 steps per bar and is shown through formatWithoutTrailingZeros, so whole values
    // print without decimals.
    layout.add(makeParameter(speed_bar, ParameterID{ParameterIDs::speedBar, 10}, "Speed per Bars",
                             makeSpeedBarRange(), 8.0f,
                             juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                                 [](float value, int) { return formatWithoutTrailingZeros(value); })));
    layout.add(makeParameter(speed_msec, ParameterID{ParameterIDs::speedMsec, 11}, "Speed in msec", 10.0f,
                             1000.0f, 250.0f));
    layout.add(makeParameter(octaves, ParameterID{ParameterIDs::octaves, 12}, "Octaves", 1, 4, 1,
                             juce::AudioParameterIntAttributes().withStringFromValueFunction(
                                 [](int value, int) { return juce::String(value) + " oct"; })));
    layout.add(makeParameter(latch, ParameterID{ParameterIDs::latch, 13}, "Latch", false,
                             juce::AudioParameterBoolAttributes().withStringFromValueFunction(
                                 [](bool value, int) { return juce::String(value ? "On" : "Off"); })));
    layout.add(makeParameter(swing, ParameterID{ParameterIDs::swing, 14}, "Swing",
                             juce::NormalisableRange<float>(50.0f, 75.0f, 0.1f, 1.0f), 50.0f,
                             juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                                 [](float value, int) { return juce::String(value, 1) + "%"; })));
    return layout;
}
} // namespace noteweft
