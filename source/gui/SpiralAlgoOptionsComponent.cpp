/*
 * Builds the Spiral options panel from two radio strips of text buttons, each with a label, placed
 * in one grid row. Each strip is bound to a spiral parameter through a SettingAttachment that maps
 * its buttons to values. The constructor gives every button its text and tooltip and adds it to
 * its strip. labelGroup then puts the label and strip on screen and titles the strip with the
 * label's text.
 */
#include "gui/SpiralAlgoOptionsComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

namespace
{
// The two strips get different radio group ids, so they form separate groups.
constexpr int startPositionRadioGroup = 1002;
constexpr int directionRadioGroup = 1003;
constexpr float buttonHeightRatio = 0.75f;
// Room between the start strip and the label of the next.
constexpr float labelGap = 8.0f;
} // namespace

// Button values: Top is 1 and Bottom 0; In, Out, InOut and OutIn are 0 to 3. The buttons are
// declared before the attachments, so they exist when the attachments are built.
SpiralAlgoOptionsComponent::SpiralAlgoOptionsComponent(SpiralParameters& settings)
    : startPosition(settings.start_position.getValue(), {{topButton, 1}, {bottomButton, 0}}),
      direction(settings.direction.getValue(),
                {{inButton, 0}, {outButton, 1}, {inOutButton, 2}, {outInButton, 3}})
{
    // The strip takes the label's text as its accessible title, so assistive technology names the
    // strip the way the screen does.
    const auto labelGroup =
        [this](juce::Label& label, const char* text, quillmark::ButtonGroupComponent& group)
    {
        label.setText(text, juce::dontSendNotification);
        group.setTitle(text);
        addAndMakeVisible(label);
        addAndMakeVisible(group);
    };

    startGroup.setRadioGroupId(startPositionRadioGroup);
    // Pairs of button and tooltip, walked once below so each button is set up and joins the strip
    // in this order.
    const std::pair<juce::TextButton*, const char*> startButtons[] = {
        {&topButton,
         "Spiral from the top: inward figures start at the highest held note, outward ones end there."},
        {&bottomButton,
         "Spiral from the bottom: inward figures start at the lowest held note, outward ones end there."},
    };
    topButton.setButtonText("Top");
    bottomButton.setButtonText("Bottom");
    for (const auto& [button, tooltip] : startButtons)
    {
        button->setTooltip(tooltip);
        startGroup.add(*button);
    }
    labelGroup(startLabel, "Start", startGroup);
    startLabel.setTooltip("The end of the chord the spiral starts from.");

    directionGroup.setRadioGroupId(directionRadioGroup);
    // Button, text and tooltip for each direction, handled the same way as the start buttons.
    const std::tuple<juce::TextButton*, const char*, const char*> directions[] = {
        {&inButton, "In", "Alternate between the ends of the chord, from the outside towards the middle."},
        {&outButton, "Out", "Alternate between the ends of the chord, from the middle outwards."},
        {&inOutButton, "InOut", "Spiral inwards to the middle, then back outwards."},
        {&outInButton, "OutIn", "Spiral outwards from the middle, then back inwards."},
    };
    for (const auto& [button, text, tooltip] : directions)
    {
        button->setButtonText(text);
        button->setTooltip(tooltip);
        directionGroup.add(*button);
    }
    labelGroup(directionLabel, "Direction", directionGroup);
    directionLabel.setTooltip("Which way the spiral runs between the ends of the chord and its middle.");
}

SpiralAlgoOptionsComponent::~SpiralAlgoOptionsComponent() = default;

void SpiralAlgoOptionsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void SpiralAlgoOptionsComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // Both start buttons are sized from Bottom, whose text is the wider of the two, and the
    // strip's column is twice that width.
    const float buttonHeight = static_cast<float>(getHeight()) * buttonHeightRatio;
    const auto buttonWidth = static_cast<float>(
        getLookAndFeel().getTextButtonWidthToFitText(bottomButton, static_cast<int>(buttonHeight)));

    // Each label before its strip: the start's two buttons at their text's width, the
    // direction's four sharing what is left.
    auto grid = quillmark::makeGrid();
    // Columns: start label 1fr, start strip fixed, direction label 1fr, direction strip 3fr. In a
    // 500-pixel row with 60-pixel buttons, the strip takes 120 pixels and the other 380 split
    // 1:1:3 into 76, 76 and 228.
    grid.templateColumns = {Track(Fr(1)), Track(juce::Grid::Px(2.0f * buttonWidth)), Track(Fr(1)),
                            Track(Fr(3))};
    grid.templateRows = {Track(Fr(1))};
    grid.items.add(juce::GridItem(startLabel));
    grid.items.add(juce::GridItem(startGroup).withHeight(buttonHeight));
    // The margin order is top, right, bottom, left, so the gap sits only to the left of the
    // direction label.
    grid.items.add(
        juce::GridItem(directionLabel).withMargin(juce::GridItem::Margin(0.0f, 0.0f, 0.0f, labelGap)));
    grid.items.add(juce::GridItem(directionGroup).withHeight(buttonHeight));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
