#include "EditorTestSupport.h"

namespace noteweft
{

namespace
{
// Grid bounds are rounded outwards to whole pixels.
void expectNear(const juce::Rectangle<int>& actual, float x, float y, float width, float height)
{
    EXPECT_NEAR(actual.getX(), x, 1.0f);
    EXPECT_NEAR(actual.getY(), y, 1.0f);
    EXPECT_NEAR(actual.getRight(), x + width, 1.0f);
    EXPECT_NEAR(actual.getBottom(), y + height, 1.0f);
}

juce::Slider* visibleSpeedSlider(PropertyComponent& panel)
{
    juce::Slider* visible = nullptr;
    for (auto* slider : {&panel.noteSpeedSlider, &panel.barSpeedSlider, &panel.msecSpeedSlider})
    {
        if (slider->isVisible())
        {
            if (visible != nullptr)
                return nullptr; // more than one shown is as wrong as none
            visible = slider;
        }
    }
    return visible;
}
} // namespace

using MainPanel = EditorFixture;

TEST_F(MainPanel, RowsShareTheHeightTenThirteenAndThreeTimesTwentyThree)
{
    PropertyComponent panel(settings());
    panel.setSize(612, 420);

    // Probability row first, unframed, in the label and slider columns (1/6 and 5/6).
    expectNear(panel.probabilityLabel.getBounds(), 0, 0, 102, 45.65f);
    expectNear(panel.probabilitySlider.getBounds(), 102, 0, 510, 45.65f);
    expectNear(panel.speedBox.getBounds(), 0, 45.65f, 612, 59.35f);
    expectNear(panel.gateBox.getBounds(), 0, 105, 612, 105);
    expectNear(panel.velocityBox.getBounds(), 0, 210, 612, 105);
    expectNear(panel.timingBox.getBounds(), 0, 315, 612, 105);

    // Inside a group box (titled frame: 5 at the sides, 15 at the top) the two rows split
    // the height, and each row splits 1 : 5 between label and slider.
    expectNear(panel.gateRow.getBounds(), 5, 15, 602, 42.5f);
    expectNear(panel.gateRangeRow.getBounds(), 5, 57.5f, 602, 42.5f);
    EXPECT_NEAR(panel.gateLabel.getWidth(), panel.gateRow.getWidth() / 6.0f, 1.0f);
    EXPECT_EQ(panel.gateSlider.getRight(), panel.gateRow.getWidth());

    // Speed box: chooser in the first sixth of the inner width, inset 8 at top and bottom.
    const auto speedInner = panel.speedBox.getLocalBounds().reduced(5).withTrimmedTop(10);
    expectNear(panel.speedTypeChoice.getBounds(), 5, 23, speedInner.getWidth() / 6.0f,
               speedInner.getHeight() - 16.0f);
    EXPECT_EQ(panel.speedSliders.getRight(), speedInner.getRight());
    EXPECT_EQ(visibleSpeedSlider(panel)->getBounds(), panel.speedSliders.getLocalBounds());
}

TEST_F(MainPanel, EachRowIsBoundToItsParameterWithItsTextsAndSuffix)
{
    auto& panel = editor->mainPanel;
    struct Row
    {
        juce::Label& label;
        juce::Slider& slider;
        const char* labelText;
        double minimum, maximum;
        bool showsPercent;
    };
    const Row rows[] = {
        {panel.probabilityLabel, panel.probabilitySlider, "Probability", 0, 100, true},
        {panel.gateLabel, panel.gateSlider, "Gate %", 10, 200, true},
        {panel.gateRangeLabel, panel.gateRangeSlider, "Range", 0, 100, true},
        {panel.velocityLabel, panel.velocitySlider, "Velocity", 1, 127, false},
        {panel.velocityRangeLabel, panel.velocityRangeSlider, "Range", 0, 64, false},
        {panel.advanceLabel, panel.advanceSlider, "Advance", -30, 0, false},
        {panel.delayLabel, panel.delaySlider, "Delay", 0, 30, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.labelText);
        EXPECT_EQ(row.label.getText(), row.labelText);
        EXPECT_FALSE(row.label.getTooltip().isEmpty());
        EXPECT_EQ(row.label.getTooltip(), row.slider.getTooltip());
        EXPECT_EQ(row.slider.getMinimum(), row.minimum);
        EXPECT_EQ(row.slider.getMaximum(), row.maximum);
        EXPECT_EQ(row.slider.getTextFromValue(row.slider.getValue()).endsWith("%"), row.showsPercent);
    }

    for (auto* slider : {&panel.noteSpeedSlider, &panel.barSpeedSlider, &panel.msecSpeedSlider})
        EXPECT_FALSE(slider->getTooltip().isEmpty());
    EXPECT_FALSE(panel.speedTypeChoice.getTooltip().isEmpty());
    EXPECT_EQ(panel.noteSpeedSlider.getTextFromValue(8), "1/8");
    EXPECT_EQ(panel.barSpeedSlider.getMaximum(), 32);
    EXPECT_EQ(panel.msecSpeedSlider.getMaximum(), 1000);
}

TEST_F(MainPanel, SlidersAndHostParametersFollowEachOther)
{
    editor->mainPanel.velocitySlider.setValue(64, juce::sendNotificationSync);
    EXPECT_EQ(settings().velocity->get(), 64);

    setParameter(*settings().gate, 150.0f);
    EXPECT_TRUE(pumpUntil([&] { return editor->mainPanel.gateSlider.getValue() == 150.0; }));
}

TEST_F(MainPanel, OpensWithTheStoredSpeedType)
{
    closeEditor();
    setParameter(*settings().speed_type, 1.0f);
    // The parameter tree takes the new value on its own timer, as it would in a host.
    ASSERT_TRUE(pumpUntil(
        [&] {
            return static_cast<int>(settings().getTree().getParameterAsValue("speed_type").getValue()) == 1;
        }));
    openEditor();

    auto& panel = editor->mainPanel;
    EXPECT_EQ(visibleSpeedSlider(panel), &panel.barSpeedSlider);
    EXPECT_EQ(comboBoxOf(panel.speedTypeChoice).getText(), "bar");
}

TEST_F(MainPanel, ChoosingASpeedTypeSetsTheParameterAndShowsItsSlider)
{
    auto& panel = editor->mainPanel;
    ASSERT_EQ(visibleSpeedSlider(panel), &panel.noteSpeedSlider);

    comboBoxOf(panel.speedTypeChoice).setSelectedId(3, juce::sendNotificationSync); // "msec"
    EXPECT_EQ(settings().speed_type->getIndex(), 2);
    EXPECT_TRUE(pumpUntil([&] { return visibleSpeedSlider(panel) == &panel.msecSpeedSlider; }));
    EXPECT_EQ(panel.msecSpeedSlider.getBounds(), panel.speedSliders.getLocalBounds());
}

TEST_F(MainPanel, SpeedTypeAutomationSwitchesTheSliderAndTheChooser)
{
    auto& panel = editor->mainPanel;
    setParameter(*settings().speed_type, 2.0f);
    EXPECT_TRUE(pumpUntil([&] { return visibleSpeedSlider(panel) == &panel.msecSpeedSlider; }));
    EXPECT_EQ(comboBoxOf(panel.speedTypeChoice).getText(), "msec");

    setParameter(*settings().speed_type, 1.0f);
    EXPECT_TRUE(pumpUntil([&] { return visibleSpeedSlider(panel) == &panel.barSpeedSlider; }));
    EXPECT_EQ(comboBoxOf(panel.speedTypeChoice).getText(), "bar");
}

TEST_F(MainPanel, SpeedTypeOutOfRangeKeepsTheSliderShown)
{
    auto& panel = editor->mainPanel;
    panel.speedTypeChanged(1);
    panel.speedTypeChanged(3);
    panel.speedTypeChanged(-1);
    EXPECT_EQ(visibleSpeedSlider(panel), &panel.barSpeedSlider);
}
} // namespace noteweft

namespace noteweft
{
TEST_F(MainPanel, ARightClickLeavesASliderAloneWhereALeftClickMovesIt)
{
    auto& slider = editor->mainPanel.gateSlider;
    const double before = slider.getValue();
    const auto track = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.toFloat();
    const juce::Point<float> farAlong(track.getX() + track.getWidth() * 0.9f, track.getCentreY());
    const juce::Point<float> furtherAlong(track.getX() + track.getWidth() * 0.95f, track.getCentreY());

    // A right-click, a right-button drag and a right double-click.
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    slider.mouseDown(mouseEventAt(slider, farAlong, right));
    slider.mouseDrag(mouseEventAt(slider, furtherAlong, right));
    slider.mouseUp(mouseEventAt(slider, furtherAlong, right));
    slider.mouseDoubleClick(mouseEventAt(slider, farAlong, right, 2));
    EXPECT_EQ(slider.getValue(), before);
    pumpMessages();
    EXPECT_FLOAT_EQ(settings().gate->get(), static_cast<float>(before));

    // The same press with the left button moves it, so the point is on the track.
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown(mouseEventAt(slider, farAlong, left));
    slider.mouseUp(mouseEventAt(slider, farAlong, left));
    EXPECT_GT(slider.getValue(), before);
}
} // namespace noteweft
