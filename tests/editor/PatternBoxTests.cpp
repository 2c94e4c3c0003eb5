/*
 * Checks the editor's pattern box: its place as the fourth child of the content component, below
 * the algorithm panel and above the step lane and live strip. It also checks the three equal rows
 * inside its titled frame, and the texts and ranges its controls take from the octaves, swing and
 * latch parameters. Those controls and the host parameters must follow each other, and a new
 * editor must read the stored values. The last test sends MIDI through the processor to show that
 * a latched note stays held when the editor is closed and opened again.
 */
#include "EditorTestSupport.h"

namespace noteweft
{

using PatternBox = EditorFixture;

TEST_F(PatternBox, SitsBelowTheAlgorithmBandWithItsThreeRows)
{
    auto& box = editor->patternBox;
    EXPECT_EQ(editor->content.getChildComponent(3), &box);
    // The box sits at x 625 and is 610 wide, starting exactly at the algorithm panel's bottom and
    // as tall as the editor's pattern-box constant.
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(625, editor->algorithmPanel.getBottom(), 610,
                                                    PluginEditor::patternBoxHeight));
    // The step lane and the live strip below it, each with its margin.
    EXPECT_EQ(editor->liveStrip.getBottom() - box.getBottom(),
              5 + PluginEditor::stepLaneHeight + 5 + PluginEditor::liveStripHeight);
    EXPECT_TRUE(box.framed);
    EXPECT_EQ(box.getText(), "Pattern");

    // Inside the titled frame (5 at the sides and bottom, 15 at the top) three equal rows, each
    // split 1 : 5 between label and control like the main panel's rows.
    const auto inner = box.getLocalBounds().reduced(5).withTrimmedTop(10);
    const juce::Component* rows[] = {&box.octavesRow, &box.swingRow, &box.latchRow};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->getX(), inner.getX());
        EXPECT_EQ(rows[i]->getWidth(), inner.getWidth());
        // Row i starts i thirds down the inner area. For example, with an inner height of 90 the
        // rows start 0, 30 and 60 below its top, each 30 high; the tolerance of 1 absorbs
        // whole-pixel rounding.
        EXPECT_NEAR(rows[i]->getY(), inner.getY() + i * inner.getHeight() / 3.0, 1.0);
        EXPECT_NEAR(rows[i]->getHeight(), inner.getHeight() / 3.0, 1.0);
    }
    EXPECT_NEAR(box.octavesRow.label.getWidth(), box.octavesRow.getWidth() / 6.0, 1.0);
    EXPECT_EQ(box.octavesRow.slider.getRight(), box.octavesRow.getWidth());
    EXPECT_EQ(box.swingRow.slider.getRight(), box.swingRow.getWidth());
    // The latch row holds a toggle in the label column, one sixth wide, in place of a label and
    // slider.
    EXPECT_NEAR(box.latchToggle.getWidth(), box.latchRow.getWidth() / 6.0, 1.0);

    EXPECT_EQ(box.octavesRow.label.getText(), "Octaves");
    EXPECT_EQ(box.swingRow.label.getText(), "Swing");
    EXPECT_EQ(box.latchToggle.getButtonText(), "Latch");
    for (const auto& tooltip :
         {box.octavesRow.label.getTooltip(), box.swingRow.label.getTooltip(), box.latchToggle.getTooltip()})
        EXPECT_FALSE(tooltip.isEmpty());
    EXPECT_EQ(box.octavesRow.label.getTooltip(), box.octavesRow.slider.getTooltip());
    EXPECT_EQ(box.swingRow.label.getTooltip(), box.swingRow.slider.getTooltip());
}

TEST_F(PatternBox, ControlsShowTheParameterTextsAndRanges)
{
    auto& box = editor->patternBox;
    EXPECT_EQ(box.octavesRow.slider.getMinimum(), 1.0);
    EXPECT_EQ(box.octavesRow.slider.getMaximum(), 4.0);
    EXPECT_EQ(box.octavesRow.slider.getTextFromValue(2.0), "2 oct");
    EXPECT_EQ(box.swingRow.slider.getMinimum(), 50.0);
    EXPECT_EQ(box.swingRow.slider.getMaximum(), 75.0);
    // Swing's default shows as 50.0%, with one decimal. The reverse conversion accepts the percent
    // sign, so 66.7% reads back as 66.7.
    EXPECT_EQ(box.swingRow.slider.getTextFromValue(box.swingRow.slider.getValue()), "50.0%");
    EXPECT_NEAR(box.swingRow.slider.getValueFromText("66.7%"), 66.7, 1e-4);
    EXPECT_FALSE(box.latchToggle.getToggleState());
}

TEST_F(PatternBox, ControlsAndHostParametersFollowEachOther)
{
    auto& box = editor->patternBox;
    box.octavesRow.slider.setValue(3.0, juce::sendNotificationSync);
    box.swingRow.slider.setValue(62.0, juce::sendNotificationSync);
    // Clicking turns latch on from its default of off, checked in the previous test.
    click(box.latchToggle);
    EXPECT_EQ(settings().octaves->get(), 3);
    EXPECT_NEAR(settings().swing->get(), 62.0f, 1e-4f);
    EXPECT_TRUE(settings().latch->get());

    // Values are set as a host would set them, so the controls see them only once pumpUntil has
    // run the message loop.
    setParameter(*settings().octaves, 2.0f);
    setParameter(*settings().swing, 75.0f);
    setParameter(*settings().latch, 0.0f);
    EXPECT_TRUE(pumpUntil(
        [&]
        {
            return box.octavesRow.slider.getValue() == 2.0 && box.swingRow.slider.getValue() == 75.0 &&
                   !box.latchToggle.getToggleState();
        }));

    // A new editor opens with the stored values.
    closeEditor();
    openEditor();
    EXPECT_EQ(editor->patternBox.octavesRow.slider.getValue(), 2.0);
    EXPECT_EQ(editor->patternBox.swingRow.slider.getValue(), 75.0);
}

TEST_F(PatternBox, ALatchedChordOutlivesTheEditor)
{
    // The processor is prepared before any block, at 48 kHz with 512-sample blocks.
    processor.prepareToPlay(48000.0, 512);
    click(editor->patternBox.latchToggle);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer keys;
    // Key 60 goes down at sample 0 and up at sample 100 of the same block, so only latch can keep
    // it held once the block is done.
    keys.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
    keys.addEvent(juce::MidiMessage::noteOff(1, 60), 100);
    processor.processBlock(audio, keys);
    ASSERT_EQ(processor.getEngine().getHeldNotes().size(), 1);

    closeEditor();
    openEditor();
    juce::MidiBuffer none;
    // An empty block after the reopening shows the note is still held by the engine. The new
    // editor's toggle reflects the stored latch value.
    processor.processBlock(audio, none);
    EXPECT_EQ(processor.getEngine().getHeldNotes().size(), 1);
    EXPECT_TRUE(editor->patternBox.latchToggle.getToggleState());
}
} // namespace noteweft
