/*
 * Tests the algorithm panel, a selector above three options panels (random, linear, spiral),
 * against the fixture's settings. Each test either operates a control and reads the stored value
 * back, or writes a setting from outside and waits with pumpUntil until the panel shows it,
 * because the panel follows settings through asynchronous notifications. Layout is checked through
 * bounds, and text placement and contrast through pixels of an editor snapshot. The selector's
 * item ids map to stored algorithm numbers: item 1 to 0 (Random), item 2 to 3 (Linear) and item 3
 * to 4 (Spiral).
 */
#include "EditorTestSupport.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace noteweft
{

namespace
{
using Shown = std::vector<juce::Component*>;

// Checks the three panels in the fixed order random, linear, spiral, so a result can be compared
// with a one-element vector; an empty result means no options panel is shown.
Shown visibleOptions(AlgorithmComponent& panel)
{
    Shown visible;
    // The casts give the braced list a single element type; the three panels have different types,
    // so std::initializer_list could not be deduced without them.
    for (auto* options : {static_cast<juce::Component*>(&panel.randomOptions),
                          static_cast<juce::Component*>(&panel.linearOptions),
                          static_cast<juce::Component*>(&panel.spiralOptions)})
        if (options->isVisible())
            visible.push_back(options);
    return visible;
}

// Converts the var held by the value to int, so a direction setting can be compared as a number.
int valueOf(juce::Value& value)
{
    return static_cast<int>(value.getValue());
}
} // namespace

using AlgorithmPanel = EditorFixture;

// The selector spans the full 615-pixel width at y 5 and is 28 high, ending at 33; the options sit
// 5 pixels in and start at 37, 4 pixels below the selector.
TEST_F(AlgorithmPanel, StartsOnRandomAndLaysOutSelectorAboveOptions)
{
    auto& panel = editor->algorithmPanel;
    EXPECT_EQ(comboBoxOf(panel.algorithmChoice).getText(), "Random");
    EXPECT_EQ(visibleOptions(panel), Shown{&panel.randomOptions});

    EXPECT_EQ(panel.algorithmChoice.getBounds(), juce::Rectangle<int>(0, 5, 615, 28));
    EXPECT_EQ(panel.randomOptions.getBounds(), juce::Rectangle<int>(5, 37, 610, 38));
}

TEST_F(AlgorithmPanel, PickingAnAlgorithmStoresItsNumberAndShowsItsOptions)
{
    auto& panel = editor->algorithmPanel;
    // Random is the last case, so switching back from Spiral to Random is also checked.
    struct Case
    {
        int itemId;
        int expectedAlgorithm;
        juce::Component* expectedOptions;
    };
    const Case cases[] = {
        {2, 3, &panel.linearOptions}, {3, 4, &panel.spiralOptions}, {1, 0, &panel.randomOptions}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.itemId);
        // With sendNotificationSync the selector's change handler runs inside this call, so the
        // stored number can be checked at once; visibility still needs pumping.
        comboBoxOf(panel.algorithmChoice).setSelectedId(c.itemId, juce::sendNotificationSync);
        EXPECT_EQ(settings().algorithm.load(), c.expectedAlgorithm);
        EXPECT_TRUE(pumpUntil([&] { return visibleOptions(panel) == Shown{c.expectedOptions}; }));
        // Each options panel gets the same area below the selector, whichever one is shown.
        EXPECT_EQ(c.expectedOptions->getBounds(), juce::Rectangle<int>(5, 37, 610, 38));
    }
}

TEST_F(AlgorithmPanel, UnknownAlgorithmNumberShowsNoEntryAndNoOptions)
{
    auto& panel = editor->algorithmPanel;
    // One number above and one below the known ones; either leaves the selector with no entry (id
    // 0) and hides all three panels.
    for (int unknown : {9, -1})
    {
        SCOPED_TRACE(unknown);
        // Assigning through getValue() fires the value's listeners; the panel reacts
        // asynchronously, so the test pumps until it does.
        settings().algorithm.getValue() = unknown;
        EXPECT_TRUE(pumpUntil([&] { return visibleOptions(panel).empty(); }));
        EXPECT_EQ(comboBoxOf(panel.algorithmChoice).getSelectedId(), 0);

        // Any entry can still be picked from there.
        comboBoxOf(panel.algorithmChoice).setSelectedId(3, juce::sendNotificationSync);
        EXPECT_EQ(settings().algorithm.load(), 4);
        EXPECT_TRUE(pumpUntil([&] { return visibleOptions(panel) == Shown{&panel.spiralOptions}; }));
    }

    // An index the selector does not have stores Random.
    panel.algorithmChoice.setIndex(7);
    EXPECT_EQ(settings().algorithm.load(), 0);
}

TEST_F(AlgorithmPanel, AnOlderNumberShowsLinearWithTheDirectionItMeant)
{
    // A document's 2 (the older "Linear down") is converted as the document is read: the
    // panel shows Linear, descending, without waiting for a block to be played.
    juce::MemoryBlock state;
    // Starts from the processor's own saved document, so every other attribute stays valid and
    // only "algorithm" is overwritten.
    processor.getStateInformation(state);
    auto document =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(document, nullptr);
    document->setAttribute("algorithm", 2);
    juce::AudioProcessor::copyXmlToBinary(*document, state);
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    auto& panel = editor->algorithmPanel;
    // Reading the document stored 3 in place of 2, and the linear direction is set to down, as the
    // last check shows.
    EXPECT_EQ(settings().algorithm.load(), 3);
    EXPECT_TRUE(pumpUntil([&] { return visibleOptions(panel) == Shown{&panel.linearOptions}; }));
    EXPECT_EQ(comboBoxOf(panel.algorithmChoice).getSelectedId(), 2);
    EXPECT_TRUE(pumpUntil([&] { return panel.linearOptions.downButton.getToggleState(); }));
}

TEST_F(AlgorithmPanel, RestoredStateSwitchesSelectorAndOptions)
{
    // A separate processor builds the state, so the one under test changes only through
    // setStateInformation, as on a host restore.
    PluginProcessor saved;
    saved.getParameterSet().algorithm.getValue() = 4;
    // A start position of 0 is the one shown by bottomButton.
    saved.getParameterSet().spiralParameters.start_position.getValue() = 0;
    juce::MemoryBlock state;
    saved.getStateInformation(state);

    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    auto& panel = editor->algorithmPanel;
    EXPECT_TRUE(pumpUntil([&] { return visibleOptions(panel) == Shown{&panel.spiralOptions}; }));
    EXPECT_EQ(comboBoxOf(panel.algorithmChoice).getText(), "Spiral");
    EXPECT_TRUE(pumpUntil([&] { return panel.spiralOptions.bottomButton.getToggleState(); }));
}

TEST_F(AlgorithmPanel, LinearDirectionButtonsWriteTheSetting)
{
    auto& options = editor->algorithmPanel.linearOptions;
    auto& direction = settings().linearParameters.direction.getValue();
    // Precondition: the default direction is 0, shown by Up.
    ASSERT_TRUE(options.upButton.getToggleState());

    click(options.downButton);
    // Down writes 1 and unlights Up; the two buttons behave as one exclusive pair.
    EXPECT_EQ(valueOf(direction), 1);
    EXPECT_FALSE(options.upButton.getToggleState());

    click(options.downButton); // already on: nothing changes
    EXPECT_EQ(valueOf(direction), 1);
    EXPECT_TRUE(options.downButton.getToggleState());

    click(options.upButton);
    EXPECT_EQ(valueOf(direction), 0);
    click(options.upButton); // stays on, writes 0 again
    EXPECT_TRUE(options.upButton.getToggleState());
    EXPECT_EQ(valueOf(direction), 0);

    // Both toggles start off, so one click each turns them on.
    click(options.zigzagToggle);
    click(options.restartToggle);
    EXPECT_TRUE(settings().linearParameters.zigzag.load());
    EXPECT_TRUE(settings().linearParameters.restart.load());
}

TEST_F(AlgorithmPanel, LinearControlsFollowOutsideChanges)
{
    auto& options = editor->algorithmPanel.linearOptions;
    // Both settings are written from outside the panel, and the buttons must follow.
    settings().linearParameters.direction.getValue() = 1;
    settings().linearParameters.zigzag.getValue() = true;
    EXPECT_TRUE(pumpUntil([&] { return options.downButton.getToggleState(); }));
    EXPECT_FALSE(options.upButton.getToggleState());
    EXPECT_TRUE(options.zigzagToggle.getToggleState());
    // The setting still holds 1, so updating the buttons did not write a different value back.
    EXPECT_EQ(settings().linearParameters.direction.load(), 1);
}

TEST_F(AlgorithmPanel, SpiralControlsFollowOutsideChanges)
{
    auto& options = editor->algorithmPanel.spiralOptions;
    auto& spiral = settings().spiralParameters;
    // Defaults: start position shown as Top and direction shown as In.
    ASSERT_TRUE(options.topButton.getToggleState());
    ASSERT_TRUE(options.inButton.getToggleState());

    spiral.start_position.getValue() = 0;
    EXPECT_TRUE(pumpUntil([&] { return options.bottomButton.getToggleState(); }));
    EXPECT_FALSE(options.topButton.getToggleState());
    EXPECT_EQ(spiral.start_position.load(), 0);

    spiral.start_position.getValue() = 1;
    EXPECT_TRUE(pumpUntil([&] { return options.topButton.getToggleState(); }));
    EXPECT_FALSE(options.bottomButton.getToggleState());

    spiral.direction.getValue() = 2;
    EXPECT_TRUE(pumpUntil([&] { return options.inOutButton.getToggleState(); }));
    EXPECT_FALSE(options.inButton.getToggleState());
    EXPECT_EQ(spiral.direction.load(), 2);

    spiral.direction.getValue() = 7; // no such direction: none is lit until one is chosen
    EXPECT_TRUE(pumpUntil([&] { return !options.inOutButton.getToggleState(); }));
    // Not one direction button may be lit; the failure message names the one that is.
    for (auto* button : options.directionGroup.buttons)
        EXPECT_FALSE(button->getToggleState()) << button->getButtonText();
    // The panel does not clamp the unknown 7; a click writes a valid value again, Out being 1.
    EXPECT_EQ(spiral.direction.load(), 7);
    click(options.outButton);
    EXPECT_EQ(spiral.direction.load(), 1);
}

TEST_F(AlgorithmPanel, SpiralButtonsWriteTheSettings)
{
    auto& options = editor->algorithmPanel.spiralOptions;
    auto& spiral = settings().spiralParameters;

    click(options.bottomButton);
    EXPECT_EQ(spiral.start_position.load(), 0);
    click(options.topButton);
    EXPECT_EQ(spiral.start_position.load(), 1);

    // From the loop: In 0, Out 1, InOut 2, OutIn 3. OutIn comes first because the default is In,
    // so every click changes the stored value.
    const std::pair<juce::Button*, int> directions[] = {{&options.outInButton, 3},
                                                        {&options.outButton, 1},
                                                        {&options.inOutButton, 2},
                                                        {&options.inButton, 0}};
    for (const auto& [button, expected] : directions)
    {
        click(*button);
        EXPECT_EQ(spiral.direction.load(), expected);
        EXPECT_TRUE(button->getToggleState());
    }
    // Separate radio group ids keep the start and direction buttons exclusive only within their
    // own strip.
    EXPECT_EQ(options.inButton.getRadioGroupId(), 1003);
    EXPECT_EQ(options.topButton.getRadioGroupId(), 1002);
}

TEST_F(AlgorithmPanel, KeyIsShownInLowerCaseHexadecimal)
{
    auto& options = editor->algorithmPanel.randomOptions;
    // A negative key shows as its 64-bit two's complement with no sign and no leading zeros, so -1
    // is sixteen f digits and the minimum is 8 followed by fifteen zeros.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {255, "ff"},
        {-1, "ffffffffffffffff"},
        {0x0123456789abcdefLL, "123456789abcdef"},
        {std::numeric_limits<std::int64_t>::min(), "8000000000000000"},
    };

    for (const auto& [key, text] : cases)
    {
        // A copy: structured bindings cannot be captured by a lambda before C++20 in clang.
        const juce::String expected = text;
        SCOPED_TRACE(expected);
        // The cast makes the var hold a 64-bit integer, so no value in the table is narrowed.
        settings().randomParameters.key.getValue() = static_cast<juce::int64>(key);
        EXPECT_TRUE(pumpUntil([&] { return options.keyLabel.getText() == expected; }));
    }
}

TEST_F(AlgorithmPanel, NewSeedAndReplace)
{
    auto& options = editor->algorithmPanel.randomOptions;
    EXPECT_EQ(options.keyLabel.getText(),
              RandomAlgoOptionsComponent::formatKey(settings().randomParameters.key.load()));

    // The list starts with the current key; each of three clicks must produce a key not seen yet,
    // so four distinct texts are expected, and a repeat would leave fewer.
    juce::StringArray shown{options.keyLabel.getText()};
    for (int i = 0; i < 3; ++i)
    {
        click(options.newSeedButton);
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                return options.keyLabel.getText() ==
                       RandomAlgoOptionsComponent::formatKey(settings().randomParameters.key.load());
            }));
        shown.addIfNotAlreadyThere(options.keyLabel.getText());
    }
    EXPECT_EQ(shown.size(), 4);

    // The toggle writes true; writing false from outside must then untick it.
    click(options.replaceToggle);
    EXPECT_TRUE(settings().randomParameters.replace.load());
    settings().randomParameters.replace.getValue() = false;
    EXPECT_TRUE(pumpUntil([&] { return !options.replaceToggle.getToggleState(); }));
}

TEST_F(AlgorithmPanel, ClosingUnregistersAndReopeningShowsCurrentSettings)
{
    // Once the editor is closed, the changes below can only reach the panel through the values it
    // reads when it is built again.
    closeEditor();

    // Changed while no editor is open; the notifications find no listener of a closed panel.
    settings().algorithm.getValue() = 3;
    settings().linearParameters.direction.getValue() = 1;
    settings().linearParameters.restart.getValue() = true;
    settings().spiralParameters.direction.getValue() = 3;
    settings().randomParameters.replace.getValue() = true;
    // Delivers any pending notifications while no panel exists.
    pumpMessages();

    openEditor();
    auto& panel = editor->algorithmPanel;
    EXPECT_EQ(visibleOptions(panel), Shown{&panel.linearOptions});
    EXPECT_EQ(comboBoxOf(panel.algorithmChoice).getText(), "Linear");
    EXPECT_TRUE(panel.linearOptions.downButton.getToggleState());
    EXPECT_TRUE(panel.linearOptions.restartToggle.getToggleState());
    // Spiral direction 3 is shown by OutIn even though Linear is the algorithm on view.
    EXPECT_TRUE(panel.spiralOptions.outInButton.getToggleState());
    EXPECT_TRUE(panel.randomOptions.replaceToggle.getToggleState());
    EXPECT_EQ(panel.randomOptions.keyLabel.getText(),
              RandomAlgoOptionsComponent::formatKey(settings().randomParameters.key.load()));
}
} // namespace noteweft

namespace noteweft
{
namespace
{
/** The first column of the area, from the left, with a pixel standing out at 3:1 from the
    area's background: where the text drawn in it begins. */
int firstInkColumn(const juce::Image& picture, juce::Rectangle<int> area)
{
    // The area's most common colour is taken as the background. The scan runs column by column
    // from the left, top to bottom within each column, so the first x holding any pixel at 3:1 or
    // more wins; -1 means no such pixel.
    const auto background = dominantColour(picture, area);
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (contrastRatio(picture.getPixelAt(x, y), background) >= 3.0)
                return x;
    return -1;
}
} // namespace

TEST_F(AlgorithmPanel, TheAlgorithmLabelStartsWhereTheOtherLabelsDo)
{
    auto& panel = editor->algorithmPanel;
    const auto picture = snapshotOf(*editor);
    // Measured from the left edge of the column each label stands in: the algorithm band is
    // as wide as the right column, the main panel stands in the left one, at the editor's edge.
    const auto textStart = [&](juce::Component& component, int width, int columnStart)
    {
        // Scans only the first width pixels of the component, converted to editor coordinates, and
        // subtracts the column start to get the offset within the column.
        return firstInkColumn(picture,
                              editor->getLocalArea(&component, component.getLocalBounds().withWidth(width))) -
               columnStart;
    };
    // The right column begins at the algorithm panel's left edge in editor coordinates.
    const int rightColumn = editor->getLocalArea(&panel, panel.getLocalBounds()).getX();

    // Only the leftmost 100 pixels of the selector are scanned.
    const int algorithm = textStart(panel.algorithmChoice, 100, rightColumn);
    const int seed =
        textStart(panel.randomOptions.seedLabel, panel.randomOptions.seedLabel.getWidth(), rightColumn);
    // The main panel stands at the editor's left edge, so its column starts at 0.
    const int probability = textStart(editor->mainPanel.probabilityRow.label, 60, 0);
    // Seed text begins at least 9 pixels in, and the other two must start within 1 pixel of it: if
    // seed ink starts at 12, the algorithm text must start between 11 and 13.
    EXPECT_GE(seed, 9);
    EXPECT_NEAR(algorithm, seed, 1);
    EXPECT_NEAR(algorithm, probability, 1);
}

TEST_F(AlgorithmPanel, BothSpiralButtonStripsHaveAVisibleLabelBeforeThem)
{
    // 4 is Spiral; its panel appears only after notifications are pumped.
    settings().algorithm.getValue() = 4;
    auto& spiral = editor->algorithmPanel.spiralOptions;
    ASSERT_TRUE(pumpUntil([&] { return spiral.isVisible(); }));
    const auto picture = snapshotOf(*editor);

    const std::pair<juce::Label*, juce::Component*> labelled[] = {
        {&spiral.startLabel, &spiral.startGroup}, {&spiral.directionLabel, &spiral.directionGroup}};
    for (const auto& [label, strip] : labelled)
    {
        SCOPED_TRACE(label->getText());
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(strip->getTitle(), label->getText()) << "assistive technology names the strip alike";
        // The label may overlap its strip's left edge by 1 pixel.
        EXPECT_LE(label->getRight(), strip->getX() + 1) << "the grid rounds outwards";
        EXPECT_NEAR(label->getBounds().getCentreY(), strip->getBounds().getCentreY(), 1);
        // Its text is drawn, and reads at 4.5:1.
        const auto area = editor->getLocalArea(label, label->getLocalBounds());
        EXPECT_GE(strongestContrast(picture, area, dominantColour(picture, area)), 4.5);
        // The measured text width plus the label's left and right borders must fit within the
        // label's width.
        const int textWidth = juce::roundToInt(label->getFont().getStringWidthFloat(label->getText()));
        EXPECT_LE(textWidth + label->getBorderSize().getLeftAndRight(), label->getWidth()) << "not cut";
    }
    EXPECT_EQ(spiral.startLabel.getText(), "Start");
    EXPECT_EQ(spiral.directionLabel.getText(), "Direction");
}
} // namespace noteweft
