/*
 * Checks the parameter set built inside a PluginProcessor against expectations written out in this
 * file: the seventeen host parameters in order, with IDs, names, ranges and defaults; the step
 * sizes and choice lists; the durations of the note values behind Speed in Notes; the reversed
 * whole-number mapping of Speed per Bars; and the start values of the settings the host does not
 * see. Tests reach parameters either through the processor's generic list, cast to JUCE's ranged
 * type, or through the set's typed members.
 */
#include "engine/NoteValues.h"
#include "plugin/ParameterSet.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace noteweft
{

namespace
{
// Minimum, maximum and default are in the parameter's own units, not normalised; choice parameters
// give their index range, as speed's 0..20 over twenty-one note values.
struct ParameterRow
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

// The host-visible table, in host order, written out here and not taken from the parameter
// list: saved projects and automation name the parameters by these IDs, so a change to one in
// the list must fail here.
const ParameterRow parameterTable[] = {
    {"speed", "Speed in Notes", 0.0f, 20.0f, 8.0f},
    {"gate", "Gate %", 10.0f, 200.0f, 100.0f},
    {"gate_range", "Gate Range", 0.0f, 100.0f, 0.0f},
    {"probability", "Probability", 0.0f, 100.0f, 100.0f},
    {"velocity", "Velocity", 1.0f, 127.0f, 100.0f},
    {"velocity_range", "Vel. Range", 0.0f, 64.0f, 0.0f},
    {"timing_delay", "Delay", 0.0f, 30.0f, 0.0f},
    {"timing_advance", "Advance", -30.0f, 0.0f, 0.0f},
    {"speed_type", "Speed Type", 0.0f, 2.0f, 0.0f},
    {"speed_bar", "Speed per Bars", 1.0f, 32.0f, 8.0f},
    {"speed_msec", "Speed in msec", 10.0f, 1000.0f, 250.0f},
    {"octaves", "Octaves", 1.0f, 4.0f, 1.0f},
    {"latch", "Latch", 0.0f, 1.0f, 0.0f},
    {"swing", "Swing", 50.0f, 75.0f, 50.0f},
    {"pattern_length", "Pattern Steps", 1.0f, 32.0f, 16.0f},
    {"velocity_source", "Velocity From", 0.0f, 1.0f, 0.0f},
    {"channel", "MIDI Channel", 1.0f, 16.0f, 1.0f},
};
} // namespace

TEST(ParameterSet, SeventeenParametersInOrderWithNamesRangesAndDefaults)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 17);

    for (int i = 0; i < 17; ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE(row.id);
        // The cast yields null for any parameter not derived from JUCE's ranged parameter type,
        // which stops that row with a failure.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), row.id);
        EXPECT_EQ(parameter->getName(100), row.name);
        // Each parameter's version hint equals its position plus one, so the hints pin the order
        // as well.
        EXPECT_EQ(parameter->getVersionHint(), i + 1);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, row.minimum);
        EXPECT_FLOAT_EQ(range.end, row.maximum);
        // The default is held normalised; converting it back gives the table's plain value, e.g.
        // speed's 8/20 of its range gives index 8.
        EXPECT_FLOAT_EQ(parameter->convertFrom0to1(parameter->getDefaultValue()), row.defaultValue);
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_FALSE(parameter->isMetaParameter());
        EXPECT_EQ(parameter->getLabel(), "");
    }
}

TEST(ParameterSet, StepsAndChoices)
{
    PluginProcessor processor;
    auto& set = processor.getParameterSet();

    // Intervals are in plain units: gate snaps to tenths, gate range to whole percent, and delay,
    // advance and msec speed to hundredths.
    EXPECT_FLOAT_EQ(set.gate->getNormalisableRange().interval, 0.1f);
    EXPECT_FLOAT_EQ(set.gateRange->getNormalisableRange().interval, 1.0f);
    EXPECT_FLOAT_EQ(set.timingDelay->getNormalisableRange().interval, 0.01f);
    EXPECT_FLOAT_EQ(set.timingAdvance->getNormalisableRange().interval, 0.01f);
    EXPECT_FLOAT_EQ(set.speedMsec->getNormalisableRange().interval, 0.01f);

    ASSERT_EQ(set.speed->choices.size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(set.speed->choices[i], noteValues[static_cast<std::size_t>(i)].name);
    // Index 8 of the twenty-one choices is the default 1/8, half a quarter note.
    EXPECT_EQ(set.speed->getIndex(), 8);
    EXPECT_EQ(set.speed->getCurrentChoiceName(), "1/8");
    EXPECT_DOUBLE_EQ(noteValues[8].quarterNotes, 0.5);

    EXPECT_EQ(set.speedType->choices, juce::StringArray({"note", "bar", "msec"}));
    EXPECT_EQ(set.speedType->getIndex(), 0);

    // Advance never positive, delay never negative, gate in tenths.
    set.timingAdvance->setValueNotifyingHost(1.0f);
    // Normalised 1.0 is the top of advance's -30..0 range, so it reads 0; normalised 0 is the
    // bottom of delay's 0..30 range, also 0.
    EXPECT_FLOAT_EQ(set.timingAdvance->get(), 0.0f);
    set.timingDelay->setValueNotifyingHost(0.0f);
    EXPECT_FLOAT_EQ(set.timingDelay->get(), 0.0f);
    set.gate->setValueNotifyingHost(set.gate->convertTo0to1(123.44f));
    // With a 0.1 interval, 123.44 snaps to 123.4.
    EXPECT_NEAR(set.gate->get(), 123.4f, 1e-4f);
}

TEST(ParameterSet, EachNoteValueLastsWhatItsNameSays)
{
    // "1/N" is a whole note (four quarter notes) divided by N; a triplet ("t") is two thirds
    // of it, a dotted value ("d") one and a half times, a quintuplet ("q") four fifths.
    double previous = 0.0;
    for (const auto& value : noteValues)
    {
        SCOPED_TRACE(value.name);
        const std::string name = value.name;
        ASSERT_EQ(name.rfind("1/", 0), 0u);
        std::size_t digitsEnd = 2;
        while (digitsEnd < name.size() && std::isdigit(static_cast<unsigned char>(name[digitsEnd])))
            ++digitsEnd;
        // The digits after "1/" give N; a name such as "1/8t" gives 4/8 = 0.5 quarter notes times
        // 2/3, and "1/16d" gives 0.25 times 1.5 = 0.375.
        const double plain = 4.0 / std::stoi(name.substr(2, digitsEnd - 2));
        const std::string suffix = name.substr(digitsEnd);
        const double factor = suffix == "t" ? 2.0 / 3.0 : suffix == "d" ? 1.5 : suffix == "q" ? 0.8 : 1.0;
        ASSERT_TRUE(suffix.empty() || suffix == "t" || suffix == "d" || suffix == "q");
        EXPECT_DOUBLE_EQ(value.quarterNotes, plain * factor);
        // Strictly increasing durations also rule out two names with the same length.
        EXPECT_GT(value.quarterNotes, previous) << "shortest first";
        previous = value.quarterNotes;
    }
}

TEST(ParameterSet, SpeedBarRunsFromFastToSlowInWholeSteps)
{
    PluginProcessor processor;
    auto* speedBar = processor.getParameterSet().speedBar;

    struct Case
    {
        float normalised;
        float value;
        const char* text;
    };
    // Normalised n maps to 32 - 31n, snapped to a whole number: 0 is 32, 1 is 1, 24/31 is 8, and
    // 0.5 gives 16.5, which lands on 17.
    const Case cases[] = {{0.0f, 32.0f, "32 per bar"},
                          {1.0f, 1.0f, "1 per bar"},
                          {24.0f / 31.0f, 8.0f, "8 per bar"},
                          {0.5f, 17.0f, "17 per bar"}};
    for (const auto& c : cases)
    {
        speedBar->setValueNotifyingHost(c.normalised);
        EXPECT_FLOAT_EQ(speedBar->get(), c.value) << c.normalised;
        EXPECT_EQ(speedBar->getCurrentValueAsText(), c.text);
    }

    EXPECT_NEAR(speedBar->convertTo0to1(8.0f), 24.0f / 31.0f, 1e-6f);
    // Every normalised value lands on a whole number.
    for (int i = 0; i <= 1000; ++i)
    {
        // A thousand and one evenly spaced normalised values, each of which must read back as a
        // whole number.
        speedBar->setValueNotifyingHost(static_cast<float>(i) / 1000.0f);
        EXPECT_EQ(speedBar->get(), std::round(speedBar->get()));
    }
    // The formatter itself keeps a fraction, so the whole-number texts above come from the snapped
    // value.
    EXPECT_EQ(formatWithoutTrailingZeros(16.5f), "16.5");
}

TEST(ParameterSet, SettingsStartValuesAndFreshKeys)
{
    PluginProcessor first, second;
    auto& set = first.getParameterSet();
    EXPECT_FALSE(set.randomParameters.replace.load());
    EXPECT_EQ(set.linearParameters.direction.load(), 0);
    EXPECT_FALSE(set.linearParameters.zigzag.load());
    EXPECT_FALSE(set.linearParameters.restart.load());
    EXPECT_EQ(set.spiralParameters.start_position.load(), 1);
    EXPECT_EQ(set.spiralParameters.direction.load(), 0);
    EXPECT_EQ(set.algorithm.load(), 0);
    // Two processors start with different random keys, and newRandomKey replaces the current one.
    EXPECT_NE(set.randomParameters.key.load(), second.getParameterSet().randomParameters.key.load());

    const auto before = set.randomParameters.key.load();
    set.newRandomKey();
    EXPECT_NE(set.randomParameters.key.load(), before);
}
} // namespace noteweft
