/*
 * An editor for a step pattern, drawn as a row of maximumLength cells with step numbers and group
 * marks beneath them. A column on the left holds the lane chooser, its label and a length slider.
 * The pattern lives in a PatternSetting, and every edit reads setting.get(), changes the copy, and
 * stores it with setting.set(). patternShown and lengthShown repaint when the pattern or the
 * length parameter changes from elsewhere. shownLane picks which of four arrays the cells show and
 * edit: levels with kinds, ratchets, offsets or gates. Each cell reports mouse, key and
 * accessibility actions back to the owner.
 */
#include "gui/StepLaneComponent.h"

#include "engine/StepPatternText.h"
#include "plugin/HostParameters.h"
#include "plugin/PatternSetting.h"

#include <algorithm>

namespace noteweft
{

namespace
{
// Tooltips for the length, the cells in the steps lane and in the other lanes, the lane chooser
// and the lane length slider.
constexpr const char* lengthTooltip = "How many of the pattern's steps are played before it starts again.";
constexpr const char* cellTooltip = "A click turns the step to play, rest, tie (the note before it lasts "
                                    "on) or chord (every note at once); drag up or down to set its level. "
                                    "Right-click: reset, rotate or randomise.\n"
                                    "Keys: Left and Right move between steps, Space turns the step, Up and "
                                    "Down change its level (with Shift by 1).";
constexpr const char* laneCellTooltip = "Drag up or down to set the step's value. Right-click: reset, rotate "
                                        "or randomise the lane.\nKeys: Left and Right move between steps, Up "
                                        "and Down change the value.";
constexpr const char* laneChoiceTooltip =
    "The lane shown: the steps, or the ratchets (repeats within a step), a pitch offset or a gate for each "
    "step. Each lane has its own length, so lanes of different lengths make longer figures.";
constexpr const char* laneLengthTooltip = "How many of the lane's steps are used before it starts again.";
// Rate of the timer started at the end of the constructor.
constexpr int refreshesPerSecond = 30;
// A drag over the cell's full height moves the level by 100 %; shorter moves are clicks.
constexpr int dragThresholdPixels = 3;
// Up and Down change a step's level by this much in the steps lane; with Shift they change it by
// 1.
constexpr int levelKeyStep = 5;
// Every fourth step number gets a group mark to its left: steps 1, 5, 9 and so on.
constexpr int stepsPerGroup = 4;
// Cells leave this much room above them, and below them for their numbers.
constexpr int cellTopMargin = 4;
constexpr int numberGap = 2;
// A play step at the lowest level still shows a bar this high, so it never looks empty.
constexpr float minimumPlayBarHeight = 3.0f;
constexpr float unusedCellAlpha = 0.35f;
// The numbers of steps past the length are dimmed less than their cells: they still read.
constexpr float unusedNumberAlpha = 0.65f;

// The tree must hold the pattern length parameter, because the pointer from getParameter is
// dereferenced directly.
juce::RangedAudioParameter& lengthParameter(juce::AudioProcessorValueTreeState& tree)
{
    return *tree.getParameter(HostParameters::patternLength.id);
}

// A click moves a step through play, rest, tie and chord, and from chord back to play.
StepKind nextKind(StepKind kind)
{
    switch (kind)
    {
    case StepKind::play:
        return StepKind::rest;
    case StepKind::rest:
        return StepKind::tie;
    case StepKind::tie:
        return StepKind::chord;
    case StepKind::chord:
        break;
    }
    return StepKind::play;
}

// The kind's name as the cell's tooltip and its accessible value read it.
const char* kindName(StepKind kind)
{
    switch (kind)
    {
    case StepKind::rest:
        return "rest";
    case StepKind::tie:
        return "tie";
    case StepKind::chord:
        return "chord";
    case StepKind::play:
        break;
    }
    return "play";
}

using ShownLane = StepLaneComponent::ShownLane;

// The edit range, Up/Down step and display name of one lane.
struct LaneRange
{
    int minimum;
    int maximum;
    int keyStep; // Up and Down; Shift moves by 1
    const char* name;
};

// Every value a drag or key press writes to a lane is clamped to this range, except a gate left to
// the Gate control.
LaneRange rangeOf(ShownLane lane)
{
    switch (lane)
    {
    case ShownLane::ratchets:
        // Pitch moves by 12 semitones, an octave, per key press; gate moves by 10 and ratchet by
        // 1.
        return {StepPattern::minimumRatchet, StepPattern::maximumRatchet, 1, "Ratchet"};
    case ShownLane::offsets:
        return {StepPattern::minimumOffset, StepPattern::maximumOffset, 12, "Pitch"};
    case ShownLane::gates:
        return {StepPattern::minimumGate, StepPattern::maximumGate, 10, "Gate"};
    case ShownLane::steps:
        break;
    }
    return {StepPattern::minimumLevel, StepPattern::maximumLevel, levelKeyStep, "Steps"};
}

// StepPatternText has no separate steps lane. Every caller handles the steps lane before asking,
// so that case only falls through here.
StepPatternText::Lane textLaneOf(ShownLane lane)
{
    switch (lane)
    {
    case ShownLane::offsets:
        return StepPatternText::Lane::offsets;
    case ShownLane::gates:
        return StepPatternText::Lane::gates;
    case ShownLane::ratchets:
    case ShownLane::steps:
        break;
    }
    return StepPatternText::Lane::ratchets;
}

/** A lane value as the cell and the tooltip show it. */
juce::String valueText(ShownLane lane, int value)
{
    switch (lane)
    {
    case ShownLane::ratchets:
        return juce::String(value);
    case ShownLane::offsets:
        // Pitch offsets carry an explicit sign when positive: 3 is "+3", -3 stays "-3" and 0 is
        // "0".
        return value > 0 ? "+" + juce::String(value) : juce::String(value);
    case ShownLane::gates:
        // A gate left to the Gate control is shown as the word "Gate" instead of a number.
        return value == StepPattern::gateAsControl ? juce::String("Gate") : juce::String(value);
    case ShownLane::steps:
        break;
    }
    return juce::String(value);
}

juce::String describedValue(ShownLane lane, int value)
{
    switch (lane)
    {
    case ShownLane::ratchets:
        // One ratchet means the step plays once ("1 note"); more reads as repeats, such as "3
        // repeats".
        return value == 1 ? juce::String("1 note") : juce::String(value) + " repeats";
    case ShownLane::offsets:
        return valueText(lane, value) + " semitones";
    case ShownLane::gates:
        return value == StepPattern::gateAsControl ? juce::String("as the Gate control")
                                                   : "gate " + juce::String(value) + " %";
    case ShownLane::steps:
        break;
    }
    return "level " + juce::String(value) + " %";
}

int numberHeightFor(int laneHeight)
{
    // Step numbers are a fifth of the lane's height, held between 9 and 14: a 60-pixel lane gives
    // 12, a 30-pixel lane 9, a 100-pixel lane 14.
    return juce::jlimit(9, 14, laneHeight / 5);
}
} // namespace

// The three callbacks may be empty. Each use checks for that and falls back to -1, default lane
// steps, or key 0.
StepLaneComponent::StepLaneComponent(juce::AudioProcessorValueTreeState& tree, PatternSetting& pattern,
                                     std::function<int()> patternStepNow,
                                     std::function<LaneSteps()> laneSteps,
                                     std::function<std::int64_t()> randomKey)
    : lengthSlider(lengthParameter(tree)), setting(pattern), stepNow(std::move(patternStepNow)),
      laneStepsNow(std::move(laneSteps)), keyNow(std::move(randomKey)),
      lengthShown(lengthParameter(tree), [this](const juce::var&) { repaint(); }),
      patternShown(pattern.getValue(),
                   [this](const juce::var&)
                   {
                       // A pattern changed elsewhere may carry a new lane length. The slider is
                       // set without notification, so its onValueChange does not write the value
                       // straight back.
                       if (shownLane != ShownLane::steps)
                           laneLengthSlider.setValue(shownLength(), juce::dontSendNotification);
                       repaint();
                   })
{
    // ComboBox ids start at 1 because 0 means nothing is selected. The item order must match
    // ShownLane, since an id minus one is taken as the lane.
    laneChoice.addItemList({"Steps", "Ratchet", "Pitch", "Gate"}, 1);
    laneChoice.setSelectedId(1, juce::dontSendNotification);
    laneChoice.setTooltip(laneChoiceTooltip);
    laneChoice.setTitle("Lane");
    // A choice box takes its accessible name from the component around it.
    setTitle("Step lane");
    // With nothing selected the id is 0, and max turns that into the steps lane instead of -1.
    laneChoice.onChange = [this] { showLane(ShownLane(std::max(0, laneChoice.getSelectedId() - 1))); };
    addAndMakeVisible(laneChoice);

    laneLengthSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    // Whole steps from 1 to the pattern's maximum length.
    laneLengthSlider.setRange(1.0, double(StepPattern::maximumLength), 1.0);
    // The value box copies the slider's tooltip when it is made, so the tooltip comes first.
    laneLengthSlider.setTooltip(laneLengthTooltip);
    laneLengthSlider.setTitle("Lane steps");
    laneLengthSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 28, 20);
    // Writes the shown lane's own length into a copy of the pattern and stores it. The steps
    // lane's length is the host parameter behind lengthSlider, so it is skipped.
    laneLengthSlider.onValueChange = [this]
    {
        if (shownLane == ShownLane::steps)
            return;
        auto changed = setting.get();
        StepPatternText::setLaneLength(changed, textLaneOf(shownLane),
                                       juce::roundToInt(laneLengthSlider.getValue()));
        setting.set(changed);
        repaint();
    };
    // Added hidden: it only replaces lengthSlider while a lane other than steps is shown.
    addChildComponent(laneLengthSlider);

    lengthLabel.setText("Pattern Steps", juce::dontSendNotification);
    lengthLabel.setTooltip(lengthTooltip);
    lengthSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 28, 20);
    lengthSlider.setTooltip(lengthTooltip);
    lengthSlider.setTitle("Pattern steps");
    addAndMakeVisible(lengthLabel);
    addAndMakeVisible(lengthSlider);

    // Tab reaches the lane choice and the length first and then the cells, left to right,
    // though the cells sit higher than the length's slider.
    laneChoice.setExplicitFocusOrder(1);
    // Order 1 for the chooser and both length sliders puts them before the cells, which get 2.
    lengthSlider.setExplicitFocusOrder(1);
    laneLengthSlider.setExplicitFocusOrder(1);
    // Every possible step gets a cell up front. Steps beyond the length stay visible but dimmed,
    // so lengthening the pattern needs no new components.
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        cells[std::size_t(i)] = std::make_unique<Cell>(*this, i);
        cells[std::size_t(i)]->setExplicitFocusOrder(2);
        addAndMakeVisible(*cells[std::size_t(i)]);
    }
    // Makes cell 0 the one cell that takes keyboard focus, without grabbing focus during
    // construction.
    setCurrentCell(0, false);

    startTimerHz(refreshesPerSecond);
}

StepLaneComponent::~StepLaneComponent() = default;

int StepLaneComponent::patternLength() const
{
    // The slider's value rounded to a whole step and clamped to a valid pattern length.
    return StepPattern::clampLength(juce::roundToInt(lengthSlider.getValue()));
}

// The steps lane's length is the pattern length parameter; every other lane has its own length
// stored in the pattern.
int StepLaneComponent::shownLength() const
{
    if (shownLane == ShownLane::steps)
        return patternLength();
    return StepPatternText::laneLength(setting.get(), textLaneOf(shownLane));
}

// Switches the shown lane and everything that depends on it. The chooser is updated without
// notification so its onChange does not call back here. The label and the visible length slider
// follow, for example "Ratchet Steps" with laneLengthSlider. litStep is recomputed because each
// lane has its own playing step.
void StepLaneComponent::showLane(ShownLane lane)
{
    shownLane = lane;
    laneChoice.setSelectedId(int(lane) + 1, juce::dontSendNotification);
    const bool steps = lane == ShownLane::steps;
    lengthLabel.setText(steps ? juce::String("Pattern Steps") : juce::String(rangeOf(lane).name) + " Steps",
                        juce::dontSendNotification);
    lengthSlider.setVisible(steps);
    laneLengthSlider.setVisible(!steps);
    laneLengthSlider.setTitle(juce::String(rangeOf(lane).name) + " steps");
    if (!steps)
        laneLengthSlider.setValue(shownLength(), juce::dontSendNotification);
    litStep = stepNowInShownLane();
    repaint();
}

void StepLaneComponent::resized()
{
    auto area = getLocalBounds();
    // The left column is a sixth of the width, held between 72 and 140: a 600-pixel lane gives
    // 100, a 300-pixel lane 72. The chooser takes its top third, the label half of the rest and
    // the slider what remains.
    auto lengthColumn = area.removeFromLeft(juce::jlimit(72, 140, getWidth() / 6));
    laneChoice.setBounds(lengthColumn.removeFromTop(lengthColumn.getHeight() / 3).reduced(2, 1));
    lengthLabel.setBounds(lengthColumn.removeFromTop(lengthColumn.getHeight() / 2));
    lengthSlider.setBounds(lengthColumn.reduced(2, 2));
    // Both length sliders share one place, since only one of them is visible at a time.
    laneLengthSlider.setBounds(lengthSlider.getBounds());

    area.removeFromLeft(cellGap);
    area.removeFromTop(cellTopMargin);
    // The bottom strip is kept for the step numbers below the cells.
    area.removeFromBottom(numberHeightFor(getHeight()) + numberGap);
    const float cellWidth = float(area.getWidth()) / float(StepPattern::maximumLength);
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        // Edges are rounded from exact fractional positions, so rounding never builds up along the
        // row. With a cell width of 30.4, the left edges fall at 0, 30, 61 and 91. Widths then
        // differ by at most a pixel, less the gap, and never fall below 1.
        const int left = area.getX() + juce::roundToInt(float(i) * cellWidth);
        const int right = area.getX() + juce::roundToInt(float(i + 1) * cellWidth);
        cells[std::size_t(i)]->setBounds(left, area.getY(), std::max(1, right - left - cellGap),
                                         std::max(1, area.getHeight()));
    }
}

juce::Rectangle<int> StepLaneComponent::stepNumberArea(int cellIndex) const
{
    const auto cell = cells[std::size_t(cellIndex)]->getBounds();
    // The number box sits under the cell and is a pixel wider on each side.
    return {cell.getX() - 1, cell.getBottom() + numberGap, cell.getWidth() + 2, numberHeightFor(getHeight())};
}

juce::Rectangle<int> StepLaneComponent::groupMarkArea(int cellIndex) const
{
    const auto number = stepNumberArea(cellIndex);
    // A 2-pixel bar just left of the step number.
    return {number.getX() - 1, number.getY(), 2, number.getHeight()};
}

void StepLaneComponent::paint(juce::Graphics& g)
{
    const auto text = findColour(juce::Label::textColourId);
    const int length = shownLength();
    g.setFont(juce::Font(float(numberHeightFor(getHeight())) * 0.85f));
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        // Numbers past the shown length keep more alpha than their cells, so they stay readable.
        g.setColour(text.withMultipliedAlpha(i < length ? 1.0f : unusedNumberAlpha));
        g.drawText(juce::String(i + 1), stepNumberArea(i), juce::Justification::centred, false);
        if (i % stepsPerGroup == 0)
            g.fillRect(groupMarkArea(i));

        // A tie's bar reaches across the gap to the step before it.
        if (i > 0 && shownLane == ShownLane::steps && setting.get().kinds[std::size_t(i)] == StepKind::tie)
        {
            g.setColour(text.withMultipliedAlpha(i < length ? 1.0f : unusedCellAlpha));
            const auto& cell = *cells[std::size_t(i)];
            const auto bar = cell.tieArea().translated(float(cell.getX()), float(cell.getY()));
            // The bridge runs from the previous cell's right edge to this cell's left edge, at the
            // tie bar's height, which fills the gap between them.
            g.fillRect(bar.withX(float(cells[std::size_t(i - 1)]->getRight())).withRight(bar.getX()));
        }
    }
}

juce::Rectangle<int> StepLaneComponent::levelNumberArea() const
{
    // The value box exists only while a cell is being dragged; draggedCell is -1 otherwise.
    if (draggedCell < 0)
        return {};
    const auto cell = cells[std::size_t(draggedCell)]->getBounds();
    const int width = 34;
    const int height = 18;
    // Beside the cell, where the finger or pointer does not cover it, inside the lane.
    auto area =
        juce::Rectangle<int>(cell.getRight() + cellGap, cell.getCentreY() - height / 2, width, height);
    // When the box would pass the lane's right edge, it moves to the left of the cell.
    if (area.getRight() > getWidth())
        area.setX(cell.getX() - cellGap - width);
    return area;
}

// Painted over the cells so the dragged value box is not hidden under its neighbours.
void StepLaneComponent::paintOverChildren(juce::Graphics& g)
{
    const auto area = levelNumberArea();
    if (area.isEmpty())
        return;
    g.setColour(findColour(juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle(area.toFloat(), 3.0f);
    g.setColour(findColour(juce::Label::textColourId));
    g.drawRoundedRectangle(area.toFloat().reduced(0.5f), 3.0f, 1.0f);
    g.setFont(juce::Font(13.0f));
    g.drawText(valueText(shownLane, laneValue(draggedCell)), area, juce::Justification::centred, false);
}

int StepLaneComponent::stepNowInShownLane() const
{
    // -1 when there is no callback; callers treat any step outside the cells as nothing lit.
    if (shownLane == ShownLane::steps)
        return stepNow ? stepNow() : -1;
    const LaneSteps steps = laneStepsNow ? laneStepsNow() : LaneSteps{};
    switch (shownLane)
    {
    case ShownLane::ratchets:
        return steps.ratchet;
    case ShownLane::offsets:
        return steps.offset;
    case ShownLane::gates:
        return steps.gate;
    case ShownLane::steps:
        break;
    }
    return -1;
}

// Repaints just the cell losing the highlight and the cell gaining it, and only when the playing
// step has moved.
void StepLaneComponent::refreshLitStep()
{
    const int now = stepNowInShownLane();
    if (now == litStep)
        return;
    for (const int step : {litStep, now})
        if (step >= 0 && step < StepPattern::maximumLength)
            cells[std::size_t(step)]->repaint();
    litStep = now;
}

// Only the current cell wants keyboard focus, so Tab reaches the row at one cell and Left or Right
// move within it. The clamp keeps Left on the first cell and Right on the last cell in place.
void StepLaneComponent::setCurrentCell(int cellIndex, bool focus)
{
    cellIndex = juce::jlimit(0, StepPattern::maximumLength - 1, cellIndex);
    cells[std::size_t(currentCell)]->setWantsKeyboardFocus(false);
    currentCell = cellIndex;
    auto& cell = *cells[std::size_t(currentCell)];
    cell.setWantsKeyboardFocus(true);
    if (focus)
        cell.grabKeyboardFocus();
}

// Repaints the whole lane, because the value box is drawn over the cells beside the dragged one.
void StepLaneComponent::setDraggedCell(int cellIndex)
{
    if (draggedCell != cellIndex)
    {
        draggedCell = cellIndex;
        repaint();
    }
}

void StepLaneComponent::cycleKind(int cellIndex)
{
    // Copies the pattern, turns the step's kind, and stores the copy.
    auto pattern = setting.get();
    auto& kind = pattern.kinds[std::size_t(cellIndex)];
    kind = nextKind(kind);
    setting.set(pattern);
    repaint();
}

void StepLaneComponent::setLevel(int cellIndex, int level)
{
    auto pattern = setting.get();
    auto& stored = pattern.levels[std::size_t(cellIndex)];
    // Clamped to the level range before the byte conversion.
    const auto clamped =
        std::uint8_t(std::clamp(level, StepPattern::minimumLevel, StepPattern::maximumLevel));
    // A drag that settles on the same level stores nothing and repaints nothing.
    if (stored == clamped)
        return;
    stored = clamped;
    setting.set(pattern);
    repaint();
}

int StepLaneComponent::laneValue(int cellIndex) const
{
    const auto& pattern = setting.get();
    // The index is clamped, so the value box and tooltips never read outside the arrays.
    const auto index = std::size_t(juce::jlimit(0, StepPattern::maximumLength - 1, cellIndex));
    switch (shownLane)
    {
    case ShownLane::ratchets:
        return pattern.ratchets[index];
    case ShownLane::offsets:
        return pattern.offsets[index];
    case ShownLane::gates:
        return pattern.gates[index];
    case ShownLane::steps:
        break;
    }
    return pattern.levels[index];
}

void StepLaneComponent::setLaneValue(int cellIndex, int value)
{
    // Levels go through setLevel, which holds their own clamp and change check.
    if (shownLane == ShownLane::steps)
    {
        setLevel(cellIndex, value);
        return;
    }
    const auto range = rangeOf(shownLane);
    // The Gate-control marker lies outside the gate range and is stored as it is; every other
    // value is clamped first.
    if (!(shownLane == ShownLane::gates && value == StepPattern::gateAsControl))
        value = std::clamp(value, range.minimum, range.maximum);
    // As with levels, an unchanged value is neither stored nor repainted.
    if (value == laneValue(cellIndex))
        return;
    auto pattern = setting.get();
    const auto index = std::size_t(cellIndex);
    if (shownLane == ShownLane::ratchets)
        pattern.ratchets[index] = std::uint8_t(value);
    else if (shownLane == ShownLane::offsets)
        pattern.offsets[index] = std::int8_t(value);
    else
        pattern.gates[index] = std::uint8_t(value);
    setting.set(pattern);
    repaint();
}

void StepLaneComponent::applyEdit(Edit edit)
{
    // Works on a copy that is stored once after the chosen edit. The edit receives the shown lane
    // and its length; randomise also receives the current random key, or 0 without a key callback.
    auto pattern = setting.get();
    const int length = shownLength();
    switch (edit)
    {
    case Edit::reset:
        StepPatternEdits::reset(pattern, shownLane);
        break;
    case Edit::rotateLeft:
    case Edit::rotateRight:
        StepPatternEdits::rotate(pattern, shownLane, length, edit == Edit::rotateLeft);
        break;
    case Edit::randomise:
        StepPatternEdits::randomise(pattern, shownLane, length, keyNow ? keyNow() : 0);
        break;
    }
    setting.set(pattern);
    // Brings the lane length slider to whatever length the stored pattern now holds, without
    // notifying it.
    if (shownLane != ShownLane::steps)
        laneLengthSlider.setValue(shownLength(), juce::dontSendNotification);
}

// Each item runs its edit through a callback when chosen; the menu opens asynchronously at the
// right-clicked cell.
void StepLaneComponent::showMenu(int cellIndex)
{
    juce::PopupMenu menu;
    menu.addItem(shownLane == ShownLane::steps ? "Reset Pattern" : "Reset Lane",
                 [this] { applyEdit(Edit::reset); });
    menu.addItem("Rotate Left", [this] { applyEdit(Edit::rotateLeft); });
    menu.addItem("Rotate Right", [this] { applyEdit(Edit::rotateRight); });
    menu.addItem("Randomise", [this] { applyEdit(Edit::randomise); });
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(cells[std::size_t(cellIndex)].get()));
}

StepLaneComponent::Cell::Cell(StepLaneComponent& owner, int cellIndex) : lane(owner), index(cellIndex)
{
    // Cells are numbered from 1 for people: index 0 is "Step 1".
    setTitle("Step " + juce::String(cellIndex + 1));
}

juce::String StepLaneComponent::Cell::getTooltip()
{
    // Reads like "Step 3: rest, level 60 %" in the steps lane, or like "Step 3: +5 semitones" in
    // the others, followed by the help text.
    const auto& pattern = lane.setting.get();
    if (lane.shownLane != ShownLane::steps)
        return "Step " + juce::String(index + 1) + ": " +
               describedValue(lane.shownLane, lane.laneValue(index)) + "\n" + laneCellTooltip;
    return "Step " + juce::String(index + 1) + ": " + kindName(pattern.kinds[std::size_t(index)]) +
           ", level " + juce::String(int(pattern.levels[std::size_t(index)])) + " %\n" + cellTooltip;
}

juce::Rectangle<float> StepLaneComponent::Cell::playArea() const
{
    return getLocalBounds().toFloat();
}

juce::Rectangle<float> StepLaneComponent::Cell::tieArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    // A band centred on the cell, a sixth of its height but at least 4 pixels: a 60-pixel cell
    // gives 10, an 18-pixel cell 4.
    return bounds.withSizeKeepingCentre(bounds.getWidth(), juce::jmax(4.0f, bounds.getHeight() / 6.0f));
}

void StepLaneComponent::Cell::paint(juce::Graphics& g)
{
    const auto& pattern = lane.setting.get();
    const auto kind = pattern.kinds[std::size_t(index)];
    // Levels are percentages, so 100 fills the cell.
    const float level = float(pattern.levels[std::size_t(index)]) / 100.0f;
    const bool inUse = index < lane.shownLength();
    const float alpha = inUse ? 1.0f : unusedCellAlpha;
    const auto text = findColour(juce::Label::textColourId);

    // The other lanes draw their value and the playing-step frame, then stop before the kind
    // drawing below.
    if (lane.shownLane != ShownLane::steps)
    {
        paintLaneValue(g, alpha);
        if (inUse && index == lane.litStep)
        {
            g.setColour(text);
            g.drawRect(getLocalBounds(), 2);
        }
        return;
    }

    switch (kind)
    {
    case StepKind::play:
    {
        const auto area = playArea();
        g.setColour(findColour(juce::Slider::thumbColourId).withMultipliedAlpha(alpha));
        // The bar grows from the bottom. An 80-pixel cell at level 50 gets a 40-pixel bar, and at
        // level 0 a 3-pixel one.
        g.fillRect(
            area.withTop(area.getBottom() - juce::jmax(minimumPlayBarHeight, area.getHeight() * level)));
        break;
    }
    case StepKind::rest:
        g.setColour(findColour(juce::Slider::backgroundColourId).withMultipliedAlpha(alpha));
        g.drawRect(getLocalBounds(), 2);
        break;
    case StepKind::tie:
        g.setColour(text.withMultipliedAlpha(alpha));
        g.fillRect(tieArea());
        break;
    case StepKind::chord:
    {
        // Stacked stripes, as the notes of a chord on a staff.
        const auto area = playArea();
        const auto bar =
            area.withTop(area.getBottom() - juce::jmax(minimumPlayBarHeight, area.getHeight() * level));
        g.setColour(findColour(juce::Slider::thumbColourId).withMultipliedAlpha(alpha));
        // The bar is cut into fifths and stripes fill the first, third and fifth. A 50-pixel bar
        // gets 10-pixel stripes at offsets 0, 20 and 40.
        const float stripe = bar.getHeight() / 5.0f;
        for (int i = 0; i < 3; ++i)
            g.fillRect(bar.withTop(bar.getY() + stripe * float(2 * i)).withHeight(juce::jmax(1.0f, stripe)));
        break;
    }
    }
    // Only steps within the shown length get the playing-step frame.
    if (inUse && index == lane.litStep)
    {
        g.setColour(text);
        g.drawRect(getLocalBounds(), 2);
    }
}

void StepLaneComponent::Cell::paintLaneValue(juce::Graphics& g, float alpha)
{
    const auto area = playArea();
    const int value = lane.laneValue(index);
    const auto bar = findColour(juce::Slider::thumbColourId).withMultipliedAlpha(alpha);
    g.setColour(bar);
    switch (lane.shownLane)
    {
    case ShownLane::ratchets:
    {
        // One block per repeat, stacked from the bottom.
        const float slot = area.getHeight() / float(StepPattern::maximumRatchet);
        for (int i = 0; i < value; ++i)
            g.fillRect(area.withTop(area.getBottom() - slot * float(i + 1)).withHeight(slot - 1.0f));
        break;
    }
    case ShownLane::offsets:
    {
        // Up or down from the middle line.
        const float middle = area.getCentreY();
        // Positive offsets rise from the middle line and negative ones fall. The largest offset
        // reaches half the cell's height, and 0 still draws a 1-pixel line at the middle.
        const float reach =
            area.getHeight() / 2.0f * float(std::abs(value)) / float(StepPattern::maximumOffset);
        g.fillRect(area.withTop(value > 0 ? middle - reach : middle).withHeight(juce::jmax(1.0f, reach)));
        break;
    }
    case ShownLane::gates:
        // A gate left to the Gate control has no size of its own, so it shows as a thin frame.
        if (value == StepPattern::gateAsControl)
        {
            g.setColour(findColour(juce::Slider::backgroundColourId).withMultipliedAlpha(alpha));
            g.drawRect(getLocalBounds(), 1);
        }
        else
        {
            // The bar's height is the gate's share of maximumGate.
            const float height = area.getHeight() * float(value) / float(StepPattern::maximumGate);
            g.fillRect(area.withTop(area.getBottom() - height));
        }
        break;
    case ShownLane::steps:
        break;
    }
    // The value itself, small, at the top of the cell.
    if (!(lane.shownLane == ShownLane::gates && value == StepPattern::gateAsControl))
    {
        g.setColour(findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        // The font follows the cell's width between 7 and 12 points: a 20-pixel cell gives 11.
        g.setFont(juce::Font(juce::jlimit(7.0f, 12.0f, float(getWidth()) * 0.55f)));
        g.drawText(valueText(lane.shownLane, value), getLocalBounds().removeFromTop(14).expanded(3, 0),
                   juce::Justification::centred, false);
    }
}

void StepLaneComponent::Cell::mouseDown(const juce::MouseEvent& event)
{
    dragged = false;
    // Drags measure from this value, so a drag moves the value relative to where it was at the
    // press.
    levelAtPress = lane.laneValue(index);
    // A gate left to the Gate control starts a drag from the whole step.
    if (lane.shownLane == ShownLane::gates && levelAtPress == StepPattern::gateAsControl)
        levelAtPress = 100;
    // The press makes this the current cell for later key presses, without taking focus from the
    // mouse.
    lane.setCurrentCell(index, false);
    if (event.mods.isPopupMenu())
        lane.showMenu(index);
}

void StepLaneComponent::Cell::mouseDrag(const juce::MouseEvent& event)
{
    // A right-click press already opened the menu, so its drag changes nothing.
    if (event.mods.isPopupMenu())
        return;
    const int distance = event.getDistanceFromDragStartY();
    // Small movements stay a click; once past the threshold the press counts as a drag until the
    // button is released.
    if (!dragged && std::abs(distance) < dragThresholdPixels)
        return;
    dragged = true;
    lane.setDraggedCell(index);
    // The cell's full height spans the lane's whole range.
    const auto range = rangeOf(lane.shownLane);
    // A drag up gives a negative distance and so a positive change. For a range of 0 to 100 and a
    // 50-pixel cell, a 10-pixel drag up adds round(10 × 101 / 50) = 20.
    const int change = juce::roundToInt(-float(distance) * float(range.maximum - range.minimum + 1) /
                                        float(std::max(1, getHeight())));
    lane.setLaneValue(index, levelAtPress + change);
}

void StepLaneComponent::Cell::mouseUp(const juce::MouseEvent& event)
{
    // Clears the value box whatever the press turned out to be.
    lane.setDraggedCell(-1);
    // Only a plain click in the steps lane turns the kind; drags, right-clicks and clicks in other
    // lanes end here.
    if (dragged || event.mods.isPopupMenu() || lane.shownLane != ShownLane::steps)
        return;
    lane.cycleKind(index);
}

bool StepLaneComponent::Cell::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // Moves focus to the next cell; setCurrentCell clamps at either end.
        lane.setCurrentCell(index + (code == juce::KeyPress::leftKey ? -1 : 1), true);
        return true;
    }
    if (code == juce::KeyPress::spaceKey && lane.shownLane == ShownLane::steps)
    {
        lane.cycleKind(index);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // The lane's key step, or 1 with Shift, upward for Up and downward for Down.
        const int step = (key.getModifiers().isShiftDown() ? 1 : rangeOf(lane.shownLane).keyStep) *
                         (code == juce::KeyPress::upKey ? 1 : -1);
        int value = lane.laneValue(index);
        // As with drags, a gate left to the Gate control counts as 100 when stepped.
        if (lane.shownLane == ShownLane::gates && value == StepPattern::gateAsControl)
            value = 100;
        lane.setLaneValue(index, value + step);
        return true;
    }
    // Other keys are not handled here, so they pass on to other components.
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> StepLaneComponent::Cell::createAccessibilityHandler()
{
    // Read out as "Step 3: rest, 60 %"; the press action cycles the kind as a click does.
    struct CellValue : juce::AccessibilityTextValueInterface
    {
        explicit CellValue(Cell& c) : cell(c) {}
        // The value is only read out. Changes go through the press action, so setValueAsString
        // does nothing.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            const auto& pattern = cell.lane.setting.get();
            if (cell.lane.shownLane != ShownLane::steps)
                return describedValue(cell.lane.shownLane, cell.lane.laneValue(cell.index));
            return juce::String(kindName(pattern.kinds[std::size_t(cell.index)])) + ", " +
                   juce::String(int(pattern.levels[std::size_t(cell.index)])) + " %";
        }
        void setValueAsString(const juce::String&) override {}
        Cell& cell;
    };
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                               [this] { lane.cycleKind(index); }),
        juce::AccessibilityHandler::Interfaces{std::make_unique<CellValue>(*this)});
}
} // namespace noteweft
