// Values typed into the editor's value boxes: units are understood with or without them, and
// text with no number in it leaves the value as it was.

#include "EditorTestSupport.h"

namespace noteweft
{

namespace
{
/** Types the text into the slider's value box, as a player does, and returns the value. */
double typeInto(juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*>(child))
            valueBox->setText(text, juce::sendNotificationSync);
    return slider.getValue();
}
} // namespace

using TypedValues = EditorFixture;

TEST_F(TypedValues, UnitsAreReadAndTextWithoutANumberChangesNothing)
{
    auto& panel = editor->mainPanel;
    auto& pattern = editor->patternBox;
    struct Row
    {
        const char* control;
        juce::Slider& slider;
        const char* typed;
        double after;
    };
    const Row rows[] = {
        {"Probability", panel.probabilityRow.slider, "abc", 100.0},
        {"Probability", panel.probabilityRow.slider, "55%", 55.0},
        {"Probability", panel.probabilityRow.slider, "60", 60.0},
        {"Gate %", panel.gateRow.slider, "abc", 100.0},
        {"Gate %", panel.gateRow.slider, "80.5%", 80.5},
        {"Velocity", panel.velocityRow.slider, "loud", 100.0},
        {"Velocity", panel.velocityRow.slider, "90", 90.0},
        {"Delay", panel.delayRow.slider, "12.5% of step", 12.5},
        {"Delay", panel.delayRow.slider, "?", 12.5},
        {"Advance", panel.advanceRow.slider, "-10", -10.0},
        {"Speed in msec", panel.msecSpeedSlider, "125 ms", 125.0},
        {"Speed in msec", panel.msecSpeedSlider, "fast", 125.0},
        {"Speed per Bars", panel.barSpeedSlider, "4 per bar", 4.0},
        {"Speed in Notes", panel.noteSpeedSlider, "1/8t", 5.0}, // the index of "1/8t"
        {"Speed in Notes", panel.noteSpeedSlider, "eighth", 5.0},
        {"Octaves", pattern.octavesRow.slider, "3 oct", 3.0},
        {"Octaves", pattern.octavesRow.slider, "many", 3.0},
        {"Swing", pattern.swingRow.slider, "62.5%", 62.5},
        {"MIDI Channel", pattern.channelRow.slider, "ten", 1.0},
        {"MIDI Channel", pattern.channelRow.slider, "10", 10.0},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(typeInto(row.slider, row.typed), row.after, 1e-4) << row.control << ": " << row.typed;

    // The value boxes show their units; the note value's box says how to type one.
    EXPECT_EQ(panel.probabilityRow.slider.getTextFromValue(55.0), "55%");
    EXPECT_EQ(panel.delayRow.slider.getTextFromValue(12.5), "12.5% of step");
    EXPECT_EQ(panel.msecSpeedSlider.getTextFromValue(125.0), "125 ms");
    EXPECT_EQ(panel.barSpeedSlider.getTextFromValue(4.0), "4 per bar");
    EXPECT_EQ(pattern.octavesRow.slider.getTextFromValue(2.0), "2 oct");
    for (auto* child : panel.noteSpeedSlider.getChildren())
    {
        if (auto* valueBox = dynamic_cast<juce::Label*>(child))
            EXPECT_TRUE(valueBox->getTooltip().contains("triplet")) << valueBox->getTooltip();
    }
}
} // namespace noteweft
