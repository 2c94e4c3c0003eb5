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
juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                         juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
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
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto document = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    const auto* pattern = document != nullptr ? document->getChildByName("Pattern") : nullptr;
    return pattern != nullptr
               ? pattern->getStringAttribute("steps") + " " + pattern->getStringAttribute("levels")
               : juce::String();
}
} // namespace

using StepLane = EditorFixture;

TEST_F(StepLane, SitsBetweenThePatternBoxAndTheLiveStrip)
{
    auto& lane = editor->stepLane;
    EXPECT_EQ(lane.getBottom() + 5, editor->liveStrip.getY());
    EXPECT_EQ(lane.getBounds(), juce::Rectangle<int>(625, editor->patternBox.getBottom() + 5, 610,
                                                     PluginEditor::stepLaneHeight));
    EXPECT_EQ(lane.lengthLabel.getText(), "Pattern Steps");
    EXPECT_EQ(lane.lengthSlider.getValue(), 16.0);
    for (const auto& cell : lane.cells)
    {
        EXPECT_GT(cell->getWidth(), 8);
        EXPECT_TRUE(cell->getTooltip().contains("click") || cell->getTooltip().contains("click"));
        EXPECT_FALSE(cell->getTitle().isEmpty());
    }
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

    const juce::String rest32 = juce::String(std::string(32, 'x'));
    EXPECT_TRUE(savedSteps(processor).startsWith(rest32));
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xx-x")) << savedSteps(processor);
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xx~x"));
    clickCell();
    EXPECT_TRUE(savedSteps(processor).startsWith("xxxx"));

    // Half the cell's height down: half the level off.
    const juce::Point<float> lower(middle.x, middle.y + float(cell.getHeight()) / 2.0f);
    cell.mouseDown(mouseAt(cell, middle, middle));
    cell.mouseDrag(mouseAt(cell, lower, middle));
    cell.mouseUp(mouseAt(cell, lower, middle));
    EXPECT_EQ(int(settings().pattern.get().levels[2]), 50);
    EXPECT_TRUE(savedSteps(processor).contains(" 100,100,50,100,")) << savedSteps(processor);
    EXPECT_EQ(settings().pattern.get().kinds[2], StepKind::play) << "a drag does not cycle the step";
}

TEST_F(StepLane, MenuEditsRotateWithinTheLengthAndReset)
{
    auto& lane = editor->stepLane;
    StepPattern pattern;
    StepPatternText::readSteps("-~xx", pattern);
    settings().pattern.set(pattern);
    setParameter(*settings().pattern_length, 4.0f);
    pumpMessages();

    lane.applyEdit(StepLaneComponent::Edit::rotateLeft);
    EXPECT_EQ(StepPatternText::stepsText(settings().pattern.get()).substr(0, 5), "~xx-x");
    lane.applyEdit(StepLaneComponent::Edit::rotateRight);
    lane.applyEdit(StepLaneComponent::Edit::rotateRight);
    EXPECT_EQ(StepPatternText::stepsText(settings().pattern.get()).substr(0, 5), "x-~xx");
    lane.applyEdit(StepLaneComponent::Edit::reset);
    EXPECT_EQ(settings().pattern.get(), StepPattern{});
}

TEST_F(StepLane, TheLitCellFollowsThePlayedStep)
{
    auto& lane = editor->stepLane;
    processor.prepareToPlay(48000.0, 512);
    testhost::ScriptedPlayHead playHead;
    processor.setPlayHead(&playHead);
    juce::AudioBuffer<float> audio(2, 512);

    lane.refreshLitStep();
    EXPECT_EQ(lane.getLitStep(), -1) << "nothing lit before a chord is held";
    std::vector<int> lit;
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
    }
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 2, 3, 4}));

    juce::MidiBuffer release;
    release.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    playHead.state = testhost::TransportState::playingAt(5 * 12000, 48000.0);
    processor.processBlock(audio, release);
    lane.refreshLitStep();
    EXPECT_EQ(lane.getLitStep(), -1);
    processor.setPlayHead(nullptr);
}
} // namespace noteweft
