/*
 * Checks the editor's main panel: the share of the height its layout gives each row and group box,
 * and the texts, ranges and tooltips each slider row takes from its parameter. It also checks that
 * sliders and host parameters follow each other, and that the speed-type chooser shows exactly one
 * of the three speed sliders. The tests work through the fixture's editor and settings. A
 * parameter set as a host would set it reaches the controls only once the message loop has run, so
 * those checks poll with pumpUntil instead of reading once. The last test renders the editor at
 * each zoom step and compares pixels around the chooser.
 */
#include "EditorTestSupport.h"

namespace noteweft
{

namespace
{
// Grid bounds are rounded outwards to whole pixels.
void expectNear(const juce::Rectangle<int>& actual, float x, float y, float width, float height)
{
    // Edges are compared rather than sizes, so a rounding that moves an edge by up to a pixel
    // still passes. The right and bottom edges expected are the given origin plus the given
    // extent.
    EXPECT_NEAR(actual.getX(), x, 1.0f);
    EXPECT_NEAR(actual.getY(), y, 1.0f);
    EXPECT_NEAR(actual.getRight(), x + width, 1.0f);
    EXPECT_NEAR(actual.getBottom(), y + height, 1.0f);
}

// Returns the one visible speed slider, or nullptr when none or more than one is shown. Tests
// compare the result with a slider's address, so a panel that shows two fails rather than passing
// on the first.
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

// With a height of 420 the shares 10 : 13 : 23 : 23 : 23 add up to 92. They give 420 × 10 / 92 ≈
// 45.65, 420 × 13 / 92 ≈ 59.35 and three rows of 105, the values expected below. A width of 612
// splits into a 102 label column and a 510 slider column.
TEST_F(MainPanel, RowsShareTheHeightTenThirteenAndThreeTimesTwentyThree)
{
    PropertyComponent panel(settings());
    panel.setSize(612, 420);

    // Probability row first, unframed, in the label and slider columns (1/6 and 5/6).
    expectNear(panel.probabilityRow.label.getBounds(), 0, 0, 102, 45.65f);
    expectNear(panel.probabilityRow.slider.getBounds(), 102, 0, 510, 45.65f);
    // The speed box starts where the probability row ends, so the two together take 45.65 + 59.35
    // = 105, the same as each group box below.
    expectNear(panel.speedBox.getBounds(), 0, 45.65f, 612, 59.35f);
    expectNear(panel.gateBox.getBounds(), 0, 105, 612, 105);
    expectNear(panel.velocityBox.getBounds(), 0, 210, 612, 105);
    expectNear(panel.timingBox.getBounds(), 0, 315, 612, 105);

    // Inside a group box (titled frame: 5 at the sides, 15 at the top) the two rows split
    // the height, and each row splits 1 : 5 between label and slider.
    expectNear(panel.gateRow.getBounds(), 5, 15, 602, 42.5f);
    // The gate box is 105 high; less 15 at the top and 5 at the bottom that leaves 85, which makes
    // two rows of 42.5. The second row therefore starts at 15 + 42.5 = 57.5.
    expectNear(panel.gateRangeRow.getBounds(), 5, 57.5f, 602, 42.5f);
    // The row is 602 wide, so the label is about 100.3; the slider takes the other five sixths up
    // to the row's own right edge.
    EXPECT_NEAR(panel.gateRow.label.getWidth(), panel.gateRow.getWidth() / 6.0f, 1.0f);
    EXPECT_EQ(panel.gateRow.slider.getRight(), panel.gateRow.getWidth());

    // Speed box: chooser in the first sixth of the inner width, inset 8 at top and bottom.
    const auto speedInner = panel.speedBox.getLocalBounds().reduced(5).withTrimmedTop(10);
    expectNear(panel.speedTypeChoice.getBounds(), 5, 23, speedInner.getWidth() / 6.0f,
               speedInner.getHeight() - 16.0f);
    EXPECT_EQ(panel.speedSliders.getRight(), speedInner.getRight());
    // The one shown speed slider must fill its container's whole local area.
    EXPECT_EQ(visibleSpeedSlider(panel)->getBounds(), panel.speedSliders.getLocalBounds());
}

// Each row is checked against its label text, its range and whether its value text ends in a
// percent sign. The label and the slider must carry the same non-empty tooltip.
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
        {panel.probabilityRow.label, panel.probabilityRow.slider, "Probability", 0, 100, true},
        {panel.gateRow.label, panel.gateRow.slider, "Gate %", 10, 200, true},
        {panel.gateRangeRow.label, panel.gateRangeRow.slider, "Range", 0, 100, true},
        {panel.velocityRow.label, panel.velocityRow.slider, "Velocity", 1, 127, false},
        {panel.velocityRangeRow.label, panel.velocityRangeRow.slider, "Range", 0, 64, false},
        {panel.advanceRow.label, panel.advanceRow.slider, "Advance", -30, 0, false},
        {panel.delayRow.label, panel.delayRow.slider, "Delay", 0, 30, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.labelText);
        EXPECT_EQ(row.label.getText(), row.labelText);
        EXPECT_FALSE(row.label.getTooltip().isEmpty());
        EXPECT_EQ(row.label.getTooltip(), row.slider.getTooltip());
        EXPECT_EQ(row.slider.getMinimum(), row.minimum);
        EXPECT_EQ(row.slider.getMaximum(), row.maximum);
        // The text of the current value is used, so only the suffix matters and not the
        // parameter's default.
        EXPECT_EQ(row.slider.getTextFromValue(row.slider.getValue()).endsWith("%"), row.showsPercent);
    }

    for (auto* slider : {&panel.noteSpeedSlider, &panel.barSpeedSlider, &panel.msecSpeedSlider})
        EXPECT_FALSE(slider->getTooltip().isEmpty());
    EXPECT_FALSE(panel.speedTypeChoice.getTooltip().isEmpty());
    // On the note-speed slider the value 8 reads as the fraction 1/8, not as a number.
    EXPECT_EQ(panel.noteSpeedSlider.getTextFromValue(8), "1/8");
    EXPECT_EQ(panel.barSpeedSlider.getMaximum(), 32);
    EXPECT_EQ(panel.msecSpeedSlider.getMaximum(), 1000);
}

// A synchronous slider change reaches the parameter at once. A parameter set as a host would set
// it reaches the slider only after the message loop runs, hence the pumpUntil.
TEST_F(MainPanel, SlidersAndHostParametersFollowEachOther)
{
    editor->mainPanel.velocityRow.slider.setValue(64, juce::sendNotificationSync);
    EXPECT_EQ(settings().velocity->get(), 64);

    setParameter(*settings().gate, 150.0f);
    EXPECT_TRUE(pumpUntil([&] { return editor->mainPanel.gateRow.slider.getValue() == 150.0; }));
}

TEST_F(MainPanel, OpensWithTheStoredSpeedType)
{
    // With the editor closed, the new type can reach the panel only through the state a fresh
    // editor reads when it opens.
    closeEditor();
    setParameter(*settings().speedType, 1.0f);
    // The parameter tree takes the new value on its own timer, as it would in a host.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return static_cast<int>(
                       settings().getTree().getParameterAsValue(HostParameters::speedType.id).getValue()) ==
                   1;
        }));
    openEditor();

    auto& panel = editor->mainPanel;
    // Index 1 is the bar type, so the bar slider alone is shown and the chooser reads bar.
    EXPECT_EQ(visibleSpeedSlider(panel), &panel.barSpeedSlider);
    EXPECT_EQ(comboBoxOf(panel.speedTypeChoice).getText(), "bar");
}

TEST_F(MainPanel, ChoosingASpeedTypeSetsTheParameterAndShowsItsSlider)
{
    auto& panel = editor->mainPanel;
    ASSERT_EQ(visibleSpeedSlider(panel), &panel.noteSpeedSlider);

    // Combo box ids start at 1 while the parameter index starts at 0, so id 3 is index 2.
    comboBoxOf(panel.speedTypeChoice).setSelectedId(3, juce::sendNotificationSync); // "msec"
    EXPECT_EQ(settings().speedType->getIndex(), 2);
    EXPECT_TRUE(pumpUntil([&] { return visibleSpeedSlider(panel) == &panel.msecSpeedSlider; }));
    // The newly shown slider has already been given the full container area.
    EXPECT_EQ(panel.msecSpeedSlider.getBounds(), panel.speedSliders.getLocalBounds());
}

TEST_F(MainPanel, SpeedTypeAutomationSwitchesTheSliderAndTheChooser)
{
    auto& panel = editor->mainPanel;
    setParameter(*settings().speedType, 2.0f);
    // The switch goes both ways, from msec back to bar. The slider and the chooser text both
    // follow, each once the message loop has delivered the change.
    EXPECT_TRUE(pumpUntil([&] { return visibleSpeedSlider(panel) == &panel.msecSpeedSlider; }));
    EXPECT_EQ(comboBoxOf(panel.speedTypeChoice).getText(), "msec");

    setParameter(*settings().speedType, 1.0f);
    EXPECT_TRUE(pumpUntil([&] { return visibleSpeedSlider(panel) == &panel.barSpeedSlider; }));
    EXPECT_EQ(comboBoxOf(panel.speedTypeChoice).getText(), "bar");
}

TEST_F(MainPanel, SpeedTypeOutOfRangeKeepsTheSliderShown)
{
    auto& panel = editor->mainPanel;
    // speedTypeChanged is called directly: 1 shows the bar slider. The values 3 and -1 lie outside
    // the three types, so they must leave that slider shown rather than hide all three.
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
    auto& slider = editor->mainPanel.gateRow.slider;
    const double before = slider.getValue();
    // The track bounds come from the look-and-feel's slider layout, so the press points lie on the
    // drawn track, at 90 % and 95 % of its width.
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
    // The parameter is read after the message loop runs, so any change posted asynchronously would
    // already have arrived.
    pumpMessages();
    EXPECT_FLOAT_EQ(settings().gate->get(), static_cast<float>(before));

    // The same press with the left button moves it, so the point is on the track.
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The left-button press at the same point must raise the value. Without this check, the
    // right-button checks could pass only because the point misses the track.
    slider.mouseDown(mouseEventAt(slider, farAlong, left));
    slider.mouseUp(mouseEventAt(slider, farAlong, left));
    EXPECT_GT(slider.getValue(), before);
}
} // namespace noteweft

#include "gui/EditorZoom.h"
#include "plugin/HostParameters.h"

namespace noteweft
{
TEST_F(MainPanel, TheSpeedBoxFrameRunsUnbrokenPastTheSpeedTypeChooserAtEveryZoom)
{
    auto& box = editor->mainPanel.speedBox;
    auto& chooser = editor->mainPanel.speedTypeChoice;
    for (const int zoom : EditorZoom::percentages)
    {
        SCOPED_TRACE(zoom);
        editor->setZoom(zoom);
        const auto picture = snapshotOf(*editor);
        const auto chooserArea = editor->getLocalArea(&box, chooser.getBounds());
        const auto boxArea = editor->getLocalArea(&box, box.getLocalBounds());
        // Across the chooser's middle, from the box's edge to its combo box, the pixels are
        // those of the same columns just below the chooser: the frame's edge and the panel,
        // with no patch of a darker shade (1.15:1, too close to tell by contrast) behind it.
        const int scale = zoom / 100;
        const int besideChooser = chooserArea.getCentreY();
        // The row used for comparison lies at least one scaled pixel under the chooser, so it
        // never falls on the chooser's own bottom edge.
        const int belowChooser = chooserArea.getBottom() + std::max(1, scale);
        // The columns run from the box's left edge to 4 scaled pixels inside the chooser. That
        // span covers the frame line and the gap before the combo box.
        for (int x = boxArea.getX(); x < chooserArea.getX() + 4 * scale; ++x)
        {
            const auto beside = picture.getPixelAt(x, besideChooser);
            const auto below = picture.getPixelAt(x, belowChooser);
            EXPECT_EQ(beside, below) << "x " << x << ": " << beside.toDisplayString(false)
                                     << " beside the chooser, " << below.toDisplayString(false)
                                     << " below it";
        }
    }
}
} // namespace noteweft
