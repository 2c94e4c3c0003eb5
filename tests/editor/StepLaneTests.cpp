// The step lane: where it sits, what a click and a drag do to the saved pattern, the menu's
// edits, and the lit cell following the step the arpeggio plays.

#include "EditorTestSupport.h"
#include "engine/StepPatternText.h"

#include "MidiEvent.h"
#include "ScriptedPlayHead.h"

namespace noteweft
{

namespace
{
// Builds a left-button mouse event on the component with a separate press position, so a drag can
// be measured as the distance between `downAt` and `position`; a test passes the same point twice
// for a plain press or release.
juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                         juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    // Press time and event time are both the current time, and the event reports one click and no
    // drag, so the component sees only positions and modifiers change between calls.
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
            1.0f,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &component,
            &component,
            juce::Time::getCurrentTime(),
            downAt,
            juce::Time::getCurrentTime(),
            1,
            false};
}

/** The pattern as the saved document holds it. */
juce::String savedSteps(PluginProcessor& processor)
{
    // Goes through the processor's own save path rather than the settings, so each check sees what
    // a host would store.
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto document = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    // A missing document or a missing Pattern element yields an empty string, so `startsWith` and
    // `contains` checks fail instead of dereferencing null.
    const auto* pattern = document != nullptr ? document->getChildByName("Pattern") : nullptr;
    // The steps text and the levels list are joined by one space, which lets a test find the
    // levels with a leading space, as " 100,100,50,100," does.
    return pattern != nullptr
               ? pattern->getStringAttribute("steps") + " " + pattern->getStringAttribute("levels")
               : juce::String();
}
} // namespace

using StepLane = EditorFixture;

TEST_F(StepLane, SitsBetweenThePatternBoxAndTheLiveStrip)
{
    auto& lane = editor->stepLane;
    // The lane ends five pixels above the live strip, the same gap it keeps below the pattern box.
    EXPECT_EQ(lane.getBottom() + 5, editor->liveStrip.getY());
    EXPECT_EQ(lane.getBounds(), juce::Rectangle<int>(625, editor->patternBox.getBottom() + 5, 610,
                                                     PluginEditor::stepLaneHeight));
    // On a fresh editor the selector shows the steps lane, whose length starts at 16.
    EXPECT_EQ(lane.lengthLabel.getText(), "Pattern Steps");
    EXPECT_EQ(lane.lengthSlider.getValue(), 16.0);
    // Every cell, all 32 of them, must be wide enough to hit and must have a tooltip and an
    // accessible title.
    for (const auto& cell : lane.cells)
    {
        EXPECT_GT(cell->getWidth(), 8);
        EXPECT_TRUE(cell->getTooltip().contains("click") || cell->getTooltip().contains("click"));
        EXPECT_FALSE(cell->getTitle().isEmpty());
    }
    // Neighbouring cells do not overlap, and the last cell ends inside the lane.
    EXPECT_LT(lane.cells[0]->getRight(), lane.cells[1]->getX() + 1);
    EXPECT_LE(lane.cells[31]->getRight(), lane.getWidth());
}

TEST_F(StepLane, AClickCyclesTheStepAndADragSetsItsLevel)
{
    auto& cell = *editor->stepLane.cells[2];
    const juce::Point<float> middle(float(cell.getWidth()) / 2.0f, float(cell.getHeight()) / 2.0f);
    const auto clickCell = [&]
    {
        cell.mouseDown(mouseAt(cell, middle, middle));
        cell.mouseUp(mouseAt(cell, middle, middle));
    };

    // A fresh pattern saves as 32 play steps, one 'x' each, before the levels.
    const juce::String rest32 = juce::String(std::string(32, 'x'));
    EXPECT_TRUE(savedSteps(processor).startsWith(rest32));
    // Each click on the third cell moves it one place through play, rest ('-'), tie ('~'), chord
    // ('c') and back to play.
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xx-x")) << savedSteps(processor);
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xx~x"));
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xxcx"));
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xxxx"));

    // Half the cell's height down: half the level off.
    const juce::Point<float> lower(middle.x, middle.y + float(cell.getHeight()) / 2.0f);
    // Worked number: the drag ends half the cell's height below the press, so the level falls from
    // 100 to 50.
    cell.mouseDown(mouseAt(cell, middle, middle));
    cell.mouseDrag(mouseAt(cell, lower, middle));
    cell.mouseUp(mouseAt(cell, lower, middle));
    EXPECT_EQ(int(settings().pattern.get().levels[2]), 50);
    // The levels list follows the steps text, so only the third value shows the drag.
    EXPECT_TRUE(savedSteps(processor).contains(" 100,100,50,100,")) << savedSteps(processor);
    EXPECT_EQ(settings().pattern.get().kinds[2], StepKind::play) << "a drag does not cycle the step";
}

TEST_F(StepLane, MenuEditsRotateWithinTheLengthAndReset)
{
    auto& lane = editor->stepLane;
    StepPattern pattern;
    // Four steps "-~xx" with the length set to 4; steps past the length stay play steps.
    StepPatternText::readSteps("-~xx", pattern);
    settings().pattern.set(pattern);
    setParameter(*settings().patternLength, 4.0f);
    // Messages are pumped after the length parameter changes and before any edit is applied.
    pumpMessages();

    // Rotation stays within the first four steps: "-~xx" becomes "~xx-", and the fifth step stays
    // 'x'.
    lane.applyEdit(StepLaneComponent::Edit::rotateLeft);
    EXPECT_EQ(StepPatternText::stepsText(settings().pattern.get()).substr(0, 5), "~xx-x");
    lane.applyEdit(StepLaneComponent::Edit::rotateRight);
    // Two right turns from "~xx-" give "-~xx", then "x-~xx" with the fifth step still untouched.
    lane.applyEdit(StepLaneComponent::Edit::rotateRight);
    EXPECT_EQ(StepPatternText::stepsText(settings().pattern.get()).substr(0, 5), "x-~xx");
    // Reset gives back a default pattern, equal to `StepPattern{}` in every field.
    lane.applyEdit(StepLaneComponent::Edit::reset);
    EXPECT_EQ(settings().pattern.get(), StepPattern{});
}

TEST_F(StepLane, TheLaneSelectorShowsEachLaneWithItsOwnLengthAndValues)
{
    auto& lane = editor->stepLane;
    auto& cell = *lane.cells[2];
    const auto middle = cell.getLocalBounds().getCentre().toFloat();
    const auto drag = [&](float pixels)
    {
        cell.mouseDown(mouseAt(cell, middle, middle));
        cell.mouseDrag(mouseAt(cell, middle.translated(0.0f, pixels), middle));
        cell.mouseUp(mouseAt(cell, middle.translated(0.0f, pixels), middle));
    };

    // Selector id 2 shows the ratchet lane; the steps length slider hides and the lane's own
    // length slider shows.
    lane.laneChoice.setSelectedId(2, juce::sendNotificationSync); // Ratchet
    EXPECT_EQ(lane.getShownLane(), StepLaneComponent::ShownLane::ratchets);
    EXPECT_EQ(lane.lengthLabel.getText(), "Ratchet Steps");
    EXPECT_FALSE(lane.lengthSlider.isVisible());
    EXPECT_TRUE(lane.laneLengthSlider.isVisible());
    // An upward drag of half the cell's height adds two repeats, taking step 3 to 3 repeats, and
    // leaves the step's kind as it was.
    drag(-float(cell.getHeight()) / 2.0f);
    EXPECT_EQ(int(settings().pattern.get().ratchets[2]), 3) << "half the height: two more repeats";
    EXPECT_EQ(settings().pattern.get().kinds[2], StepKind::play) << "a click on a lane leaves the step";
    EXPECT_TRUE(cell.getTooltip().startsWith("Step 3: 3 repeats"));
    // The ratchet lane's length changes on its own; the steps parameter stays at 16.
    lane.laneLengthSlider.setValue(5.0, juce::sendNotificationSync);
    EXPECT_EQ(int(settings().pattern.get().ratchetLength), 5);
    EXPECT_EQ(settings().patternLength->get(), 16) << "the steps keep their own length";

    // Switching lanes reloads the length slider with that lane's length, 16 for offsets here.
    lane.showLane(StepLaneComponent::ShownLane::offsets);
    EXPECT_EQ(lane.laneLengthSlider.getValue(), 16.0) << "each lane shows its own length";
    // A drag of the whole cell's height downward goes past the lowest offset, so the value stops
    // at -24.
    drag(float(cell.getHeight()));
    EXPECT_EQ(int(settings().pattern.get().offsets[2]), -24) << "clamped at the range's end";
    EXPECT_TRUE(cell.getTooltip().startsWith("Step 3: -24 semitones"));

    lane.showLane(StepLaneComponent::ShownLane::gates);
    EXPECT_TRUE(cell.getTooltip().startsWith("Step 3: as the Gate control"));
    // A gate starts at the whole step; a quarter-height drag lowers it below 100 but never under
    // `StepPattern::minimumGate`.
    drag(float(cell.getHeight()) / 4.0f);
    EXPECT_LT(int(settings().pattern.get().gates[2]), 100) << "a drag starts from the whole step";
    EXPECT_GE(int(settings().pattern.get().gates[2]), StepPattern::minimumGate);

    // The saved document holds the lanes; the editor follows a pattern set elsewhere.
    StepPattern fromElsewhere;
    fromElsewhere.gateLength = 7;
    // The gates lane is still shown, so a pattern set from outside with a gate length of 7 moves
    // the lane's length slider to 7 once messages are pumped.
    settings().pattern.set(fromElsewhere);
    pumpMessages();
    EXPECT_EQ(lane.laneLengthSlider.getValue(), 7.0);
}

TEST_F(StepLane, LaneMenuEditsResetRotateAndRandomiseReproducibly)
{
    auto& lane = editor->stepLane;
    lane.showLane(StepLaneComponent::ShownLane::offsets);
    StepPattern pattern;
    // Three offsets with the lane length 3; values past the third stay 0.
    StepPatternText::readLane("12,0,-5", StepPatternText::Lane::offsets, pattern);
    pattern.offsetLength = 3;
    settings().pattern.set(pattern);
    pumpMessages();

    // Rotation stays within the lane's length: "12,0,-5" becomes "0,-5,12", followed by the
    // untouched fourth value 0.
    lane.applyEdit(StepLaneComponent::Edit::rotateLeft);
    EXPECT_EQ(
        StepPatternText::laneText(settings().pattern.get(), StepPatternText::Lane::offsets).substr(0, 9),
        "0,-5,12,0");
    lane.applyEdit(StepLaneComponent::Edit::reset);
    EXPECT_EQ(settings().pattern.get(), StepPattern{});

    // Randomising draws from `randomParameters.key`, so setting it first makes the draw
    // repeatable.
    settings().randomParameters.key.store(1234);
    lane.applyEdit(StepLaneComponent::Edit::randomise);
    const auto first = settings().pattern.get();
    EXPECT_FALSE(first.hasDefaultLanes());
    // Only the shown lane, offsets, changes; the step kinds keep their defaults.
    EXPECT_EQ(first.kinds, StepPattern{}.kinds) << "only the lane shown";
    // Resetting before the second draw makes both draws start from the same pattern, so any
    // difference could only come from the key.
    lane.applyEdit(StepLaneComponent::Edit::reset);
    lane.applyEdit(StepLaneComponent::Edit::randomise);
    EXPECT_EQ(settings().pattern.get(), first) << "the same key draws the same lane";
    // A different key draws a different lane.
    settings().randomParameters.key.store(99);
    lane.applyEdit(StepLaneComponent::Edit::randomise);
    EXPECT_NE(settings().pattern.get(), first);
}

TEST_F(StepLane, TheLitCellFollowsThePlayedStep)
{
    auto& lane = editor->stepLane;
    // Blocks of 512 samples at 48 kHz, driven by a scripted play head whose position the test sets
    // before each block.
    processor.prepareToPlay(48000.0, 512);
    testhost::ScriptedPlayHead playHead;
    processor.setPlayHead(&playHead);
    juce::AudioBuffer<float> audio(2, 512);

    // Before any chord is held the lane reports -1, no lit step.
    lane.refreshLitStep();
    EXPECT_EQ(lane.getLitStep(), -1) << "nothing lit before a chord is held";
    std::vector<int> lit;
    // The loop stops one block before sample 60000, so five steps start, one per 12000 samples,
    // and the sixth never does.
    for (std::int64_t now = 0; now < 5 * 12000 - 512; now += 512)
    {
        juce::MidiBuffer midi;
        // The note-on goes only into the first block, so the chord stays held from then on.
        if (now == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
        playHead.state = testhost::TransportState::playingAt(now, 48000.0);
        processor.processBlock(audio, midi);
        lane.refreshLitStep();
        // Only changes are recorded, so the vector lists the steps in the order they lit.
        if (lit.empty() || lit.back() != lane.getLitStep())
            lit.push_back(lane.getLitStep());
    }
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 2, 3, 4}));

    juce::MidiBuffer release;
    release.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    playHead.state = testhost::TransportState::playingAt(5 * 12000, 48000.0);
    // The note-off in the block at sample 60000 empties the chord, and the lane goes back to -1.
    processor.processBlock(audio, release);
    lane.refreshLitStep();
    EXPECT_EQ(lane.getLitStep(), -1);
    // The play head is a local, so the processor's pointer to it is cleared before the test
    // returns.
    processor.setPlayHead(nullptr);
}

TEST_F(StepLane, TheLiveStepLightsInEveryLane)
{
    auto& lane = editor->stepLane;
    StepPattern pattern;
    // The ratchet lane wraps after 3 steps and the offset lane after 2, each on its own.
    pattern.ratchetLength = 3;
    pattern.offsetLength = 2;
    settings().pattern.set(pattern);
    // The lit cell follows the shown lane, ratchets, while `getLaneStepsNow` reports the offset
    // lane's step beside it.
    lane.showLane(StepLaneComponent::ShownLane::ratchets);
    processor.prepareToPlay(48000.0, 512);
    testhost::ScriptedPlayHead playHead;
    processor.setPlayHead(&playHead);
    juce::AudioBuffer<float> audio(2, 512);

    std::vector<int> lit, offsetsLit;
    for (std::int64_t now = 0; now < 5 * 12000 - 512; now += 512)
    {
        juce::MidiBuffer midi;
        if (now == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
        playHead.state = testhost::TransportState::playingAt(now, 48000.0);
        processor.processBlock(audio, midi);
        lane.refreshLitStep();
        if (lit.empty() || lit.back() != lane.getLitStep())
            lit.push_back(lane.getLitStep());
        const int offsetStep = processor.getLaneStepsNow().offset;
        if (offsetsLit.empty() || offsetsLit.back() != offsetStep)
            offsetsLit.push_back(offsetStep);
    }
    // Five steps played: the ratchet lane counts 0, 1, 2 and wraps, while the offset lane
    // alternates 0 and 1.
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(offsetsLit, (std::vector<int>{0, 1, 0, 1, 0}));
    processor.setPlayHead(nullptr);
}
} // namespace noteweft

namespace noteweft
{
namespace
{
/** Whether every pixel of the area has this colour. */
bool allOf(const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour)
{
    // Returns false at the first pixel that differs; an empty area has no pixels and so yields
    // true.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt(x, y) != colour)
                return false;
    return true;
}
} // namespace

TEST_F(StepLane, PlayRestAndTieAreDistinctShapesAtThreeToOne)
{
    auto& lane = editor->stepLane;
    StepPattern pattern;
    // Steps play, play, rest, tie, with the second play step's level at 1.
    StepPatternText::readSteps("xx-~", pattern);
    pattern.levels[1] = 1; // a play step dragged almost to nothing
    settings().pattern.set(pattern);
    pumpMessages();

    // The editor as drawn, so the lane is seen on the background it has there.
    const auto picture = snapshotOf(*editor);
    const auto inEditor = [&](juce::Rectangle<int> area) { return editor->getLocalArea(&lane, area); };
    const auto cellArea = [&](int index) { return inEditor(lane.cells[std::size_t(index)]->getBounds()); };
    // The lane's background, above the cells.
    const auto background = dominantColour(picture, cellArea(0).translated(0, -4).withHeight(3));
    const auto standsOut = [&](juce::Rectangle<int> area, const char* mark)
    {
        const auto colour = dominantColour(picture, area);
        // Each mark's main colour must reach a 3:1 contrast with that background.
        EXPECT_GE(contrastRatio(colour, background), 3.0)
            << mark << ": " << colour.toDisplayString(false) << " on " << background.toDisplayString(false);
    };

    // Play: a bar from the bottom, as high as the level; at 1 % still a bar, and empty above.
    standsOut(cellArea(0).reduced(2), "play at 100 %");
    // Even at level 1 the bottom two pixel rows of the cell still show a bar.
    standsOut(cellArea(1).withTop(cellArea(1).getBottom() - 2), "play at 1 %");
    EXPECT_TRUE(allOf(picture, cellArea(1).withHeight(cellArea(1).getHeight() / 2), background));

    // Rest: an empty outline.
    const auto rest = cellArea(2);
    standsOut(rest.withHeight(2), "rest's top edge");
    standsOut(rest.withWidth(2), "rest's left edge");
    // Three pixels in from each edge, a rest cell shows only background.
    EXPECT_TRUE(allOf(picture, rest.reduced(3), background)) << "a rest is empty";

    // Tie: a bar across the middle, joined to the step before through the gap, and nothing
    // at the top or the bottom.
    const auto tie = cellArea(3);
    // A two-pixel bar centred in the tie cell's height.
    const auto bar = tie.withSizeKeepingCentre(tie.getWidth(), 2);
    standsOut(bar, "tie");
    // The join covers the gap between the rest cell's right edge and the tie cell's left edge.
    standsOut(bar.withX(cellArea(2).getRight()).withRight(tie.getX()), "tie's join");
    // The top and bottom quarters of the tie cell stay empty, which keeps a tie apart from a play
    // bar.
    EXPECT_TRUE(allOf(picture, tie.withHeight(tie.getHeight() / 4), background));
    EXPECT_TRUE(allOf(picture, tie.withTop(tie.getBottom() - tie.getHeight() / 4), background));

    // Numbers below the cells, and a mark at every fourth step.
    for (int index : {0, 4, 9, 31})
    {
        SCOPED_TRACE(index);
        // Step numbers are text, so they must reach 4.5:1 at their strongest pixel.
        EXPECT_GE(strongestContrast(picture, inEditor(lane.stepNumberArea(index)), background), 4.5)
            << "number";
    }
    // Group marks sit at steps 0, 4, 8 and 28, every fourth step; step 5 falls inside a group and
    // gets none.
    for (int index : {0, 4, 8, 28})
        standsOut(inEditor(lane.groupMarkArea(index)), "group mark");
    EXPECT_TRUE(allOf(picture, inEditor(lane.groupMarkArea(5)), background)) << "no mark within a group";
}

TEST_F(StepLane, TheLevelShowsAsANumberWhileDraggingAndInTheTooltip)
{
    auto& lane = editor->stepLane;
    auto& cell = *lane.cells[6];
    EXPECT_TRUE(cell.getTooltip().startsWith("Step 7: play, level 100 %")) << cell.getTooltip();

    const juce::Point<float> middle(float(cell.getWidth()) / 2.0f, float(cell.getHeight()) / 2.0f);
    const int down = cell.getHeight() / 3;
    const juce::Point<float> lower(middle.x, middle.y + float(down));
    // Worked number: with a 60-pixel cell, `down` is 20 and the expected level is 100 - 33 = 67.
    const auto dragged = juce::String(100 - juce::roundToInt(float(down) * 100.0f / float(cell.getHeight())));
    cell.mouseDown(mouseAt(cell, middle, middle));
    cell.mouseDrag(mouseAt(cell, lower, middle));
    // While the button is held the lane records the dragged cell and shows the level in an area of
    // its own.
    EXPECT_EQ(lane.getDraggedCell(), 6);
    const auto area = lane.levelNumberArea();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(lane.getLocalBounds().contains(area));
    // The number sits inside the lane but off the dragged cell, so the cell stays visible.
    EXPECT_FALSE(area.intersects(cell.getBounds())) << "the number leaves the cell in view";
    const auto picture = snapshotOf(*editor);
    const auto number = editor->getLocalArea(&lane, area.reduced(3));
    // Contrast is measured against the number area's own main colour, because the number's
    // background can differ from the lane's.
    EXPECT_GE(strongestContrast(picture, number, dominantColour(picture, number)), 4.5);
    EXPECT_TRUE(cell.getTooltip().startsWith("Step 7: play, level " + dragged + " %")) << cell.getTooltip();

    cell.mouseUp(mouseAt(cell, lower, middle));
    // Releasing the button clears the dragged cell and empties the number area.
    EXPECT_EQ(lane.getDraggedCell(), -1);
    EXPECT_TRUE(lane.levelNumberArea().isEmpty());
}

TEST_F(StepLane, KeysMoveBetweenCellsCycleTheStepAndChangeItsLevel)
{
    auto& lane = editor->stepLane;
    const auto press = [&](int key, juce::ModifierKeys modifiers = {})
    { return lane.cells[std::size_t(lane.getCurrentCell())]->keyPressed(juce::KeyPress(key, modifiers, 0)); };
    const auto kind = [&](int index) { return settings().pattern.get().kinds[std::size_t(index)]; };
    const auto level = [&](int index) { return int(settings().pattern.get().levels[std::size_t(index)]); };

    ASSERT_EQ(lane.getCurrentCell(), 0);
    // Left on the first cell is still handled and returns true, but the current cell stays 0.
    EXPECT_TRUE(press(juce::KeyPress::leftKey));
    EXPECT_EQ(lane.getCurrentCell(), 0) << "the first cell is the end";
    EXPECT_TRUE(press(juce::KeyPress::rightKey));
    EXPECT_TRUE(press(juce::KeyPress::rightKey));
    EXPECT_EQ(lane.getCurrentCell(), 2);

    // Space cycles the kind in the same order a click does: rest, tie, chord, play.
    EXPECT_TRUE(press(juce::KeyPress::spaceKey));
    EXPECT_EQ(kind(2), StepKind::rest);
    EXPECT_TRUE(press(juce::KeyPress::spaceKey));
    EXPECT_EQ(kind(2), StepKind::tie);
    EXPECT_TRUE(press(juce::KeyPress::spaceKey));
    EXPECT_EQ(kind(2), StepKind::chord);
    EXPECT_TRUE(press(juce::KeyPress::spaceKey));
    EXPECT_EQ(kind(2), StepKind::play);

    // Down takes 5 off the level and Shift+Down takes 1: 100, 95, 94.
    EXPECT_TRUE(press(juce::KeyPress::downKey));
    EXPECT_EQ(level(2), 95);
    EXPECT_TRUE(press(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(level(2), 94);
    EXPECT_TRUE(press(juce::KeyPress::upKey));
    // Worked number: Up from 94 gives 99, and the next Up stops at 100 instead of 104.
    EXPECT_TRUE(press(juce::KeyPress::upKey));
    EXPECT_EQ(level(2), 100) << "no higher than 100 %";
    EXPECT_EQ(level(1), 100) << "only the current cell changes";
    // Tab is not handled, so it can move the focus on past the lane.
    EXPECT_FALSE(press(juce::KeyPress::tabKey)) << "Tab leaves the lane";

    // Only the current cell is a Tab stop: the lane is one stop in the editor's order.
    int stops = 0;
    for (const auto& cell : lane.cells)
        stops += cell->getWantsKeyboardFocus() ? 1 : 0;
    // Exactly one cell wants keyboard focus, the current one, which makes the lane a single Tab
    // stop.
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(lane.cells[2]->getWantsKeyboardFocus());
}

TEST_F(EditorOnDesktop, TabReachesTheStepLaneAndArrowsMoveTheFocus)
{
    showEditorWindow();
    auto& lane = editor->stepLane;
    lane.lengthSlider.grabKeyboardFocus();
    // The focus is set on the length slider first; its text box can take the focus as a child of
    // the slider.
    ASSERT_TRUE(pumpUntil([&] { return lane.lengthSlider.hasKeyboardFocus(false); }));
    // Tab (the focus moved to the next control) passes the length's value box, then the cell.
    for (int tabs = 0; tabs < 3 && !lane.cells[0]->hasKeyboardFocus(false); ++tabs)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // At most three Tabs, each from the slider or its child, must land on the first cell.
        ASSERT_TRUE(focused == &lane.lengthSlider || lane.lengthSlider.isParentOf(focused));
        focused->moveKeyboardFocusToSibling(true);
        pumpMessages();
    }
    EXPECT_TRUE(lane.cells[0]->hasKeyboardFocus(false));

    // An arrow key moves the focus itself, so the next cell gains it after messages are pumped.
    lane.cells[0]->keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_TRUE(pumpUntil([&] { return lane.cells[1]->hasKeyboardFocus(false); }));
    lane.cells[1]->moveKeyboardFocusToSibling(true);
    // From any cell one move to the next sibling leaves the lane, so no other cell takes the focus
    // on the way.
    EXPECT_TRUE(pumpUntil([&] { return !lane.isParentOf(juce::Component::getCurrentlyFocusedComponent()); }))
        << "the next Tab leaves the lane";
}
} // namespace noteweft
