#include "gui/StepLaneComponent.h"

#include "plugin/HostParameters.h"
#include "plugin/PatternSetting.h"

#include <algorithm>

namespace noteweft
{

namespace
{
constexpr const char* lengthTooltip = "How many of the pattern's steps are played before it starts again.";
constexpr const char* cellTooltip = "A click turns the step to play, rest or tie (the note before it lasts "
                                    "on); drag up or down to set its level. Right-click: reset or rotate.\n"
                                    "Keys: Left and Right move between steps, Space turns the step, Up and "
                                    "Down change its level (with Shift by 1).";
constexpr int refreshesPerSecond = 30;
// A drag over the cell's full height moves the level by 100 %; shorter moves are clicks.
constexpr int dragThresholdPixels = 3;
constexpr int levelKeyStep = 5;
constexpr int stepsPerGroup = 4;
// Cells leave this much room above them, and below them for their numbers.
constexpr int cellTopMargin = 4;
constexpr int numberGap = 2;
// A play step at the lowest level still shows a bar this high, so it never looks empty.
constexpr float minimumPlayBarHeight = 3.0f;
constexpr float unusedCellAlpha = 0.35f;
// The numbers of steps past the length are dimmed less than their cells: they still read.
constexpr float unusedNumberAlpha = 0.65f;

juce::RangedAudioParameter& lengthParameter(juce::AudioProcessorValueTreeState& tree)
{
    return *tree.getParameter(HostParameters::patternLength.id);
}

StepKind nextKind(StepKind kind)
{
    switch (kind)
    {
    case StepKind::play:
        return StepKind::rest;
    case StepKind::rest:
        return StepKind::tie;
    case StepKind::tie:
        break;
    }
    return StepKind::play;
}

const char* kindName(StepKind kind)
{
    switch (kind)
    {
    case StepKind::rest:
        return "rest";
    case StepKind::tie:
        return "tie";
    case StepKind::play:
        break;
    }
    return "play";
}

int numberHeightFor(int laneHeight)
{
    return juce::jlimit(9, 14, laneHeight / 5);
}
} // namespace

StepLaneComponent::StepLaneComponent(juce::AudioProcessorValueTreeState& tree, PatternSetting& pattern,
                                     std::function<int()> patternStepNow)
    : lengthSlider(lengthParameter(tree)), setting(pattern), stepNow(std::move(patternStepNow)),
      lengthShown(lengthParameter(tree), [this](const juce::var&) { repaint(); }),
      patternShown(pattern.getValue(), [this](const juce::var&) { repaint(); })
{
    lengthLabel.setText("Pattern Steps", juce::dontSendNotification);
    lengthLabel.setTooltip(lengthTooltip);
    lengthSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 28, 20);
    lengthSlider.setTooltip(lengthTooltip);
    lengthSlider.setTitle("Pattern steps");
    addAndMakeVisible(lengthLabel);
    addAndMakeVisible(lengthSlider);

    // Tab reaches the length first and then the cells, left to right, though the cells sit
    // higher than the length's slider.
    lengthSlider.setExplicitFocusOrder(1);
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        cells[std::size_t(i)] = std::make_unique<Cell>(*this, i);
        cells[std::size_t(i)]->setExplicitFocusOrder(2);
        addAndMakeVisible(*cells[std::size_t(i)]);
    }
    setCurrentCell(0, false);

    startTimerHz(refreshesPerSecond);
}

StepLaneComponent::~StepLaneComponent() = default;

int StepLaneComponent::patternLength() const
{
    return StepPattern::clampLength(juce::roundToInt(lengthSlider.getValue()));
}

void StepLaneComponent::resized()
{
    auto area = getLocalBounds();
    auto lengthColumn = area.removeFromLeft(juce::jlimit(72, 140, getWidth() / 6));
    lengthLabel.setBounds(lengthColumn.removeFromTop(lengthColumn.getHeight() / 2));
    lengthSlider.setBounds(lengthColumn.reduced(2, 2));

    area.removeFromLeft(cellGap);
    area.removeFromTop(cellTopMargin);
    area.removeFromBottom(numberHeightFor(getHeight()) + numberGap);
    const float cellWidth = float(area.getWidth()) / float(StepPattern::maximumLength);
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        const int left = area.getX() + juce::roundToInt(float(i) * cellWidth);
        const int right = area.getX() + juce::roundToInt(float(i + 1) * cellWidth);
        cells[std::size_t(i)]->setBounds(left, area.getY(), std::max(1, right - left - cellGap),
                                         std::max(1, area.getHeight()));
    }
}

juce::Rectangle<int> StepLaneComponent::stepNumberArea(int cellIndex) const
{
    const auto cell = cells[std::size_t(cellIndex)]->getBounds();
    return {cell.getX() - 1, cell.getBottom() + numberGap, cell.getWidth() + 2, numberHeightFor(getHeight())};
}

juce::Rectangle<int> StepLaneComponent::groupMarkArea(int cellIndex) const
{
    const auto number = stepNumberArea(cellIndex);
    return {number.getX() - 1, number.getY(), 2, number.getHeight()};
}

void StepLaneComponent::paint(juce::Graphics& g)
{
    const auto text = findColour(juce::Label::textColourId);
    const int length = patternLength();
    g.setFont(juce::Font(float(numberHeightFor(getHeight())) * 0.85f));
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        g.setColour(text.withMultipliedAlpha(i < length ? 1.0f : unusedNumberAlpha));
        g.drawText(juce::String(i + 1), stepNumberArea(i), juce::Justification::centred, false);
        if (i % stepsPerGroup == 0)
            g.fillRect(groupMarkArea(i));

        // A tie's bar reaches across the gap to the step before it.
        if (i > 0 && setting.get().kinds[std::size_t(i)] == StepKind::tie)
        {
            g.setColour(text.withMultipliedAlpha(i < length ? 1.0f : unusedCellAlpha));
            const auto& cell = *cells[std::size_t(i)];
            const auto bar = cell.tieArea().translated(float(cell.getX()), float(cell.getY()));
            g.fillRect(bar.withX(float(cells[std::size_t(i - 1)]->getRight())).withRight(bar.getX()));
        }
    }
}

juce::Rectangle<int> StepLaneComponent::levelNumberArea() const
{
    if (draggedCell < 0)
        return {};
    const auto cell = cells[std::size_t(draggedCell)]->getBounds();
    const int width = 34;
    const int height = 18;
    // Beside the cell, where the finger or pointer does not cover it, inside the lane.
    auto area =
        juce::Rectangle<int>(cell.getRight() + cellGap, cell.getCentreY() - height / 2, width, height);
    if (area.getRight() > getWidth())
        area.setX(cell.getX() - cellGap - width);
    return area;
}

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
    g.drawText(juce::String(int(setting.get().levels[std::size_t(draggedCell)])), area,
               juce::Justification::centred, false);
}

void StepLaneComponent::refreshLitStep()
{
    const int now = stepNow ? stepNow() : -1;
    if (now == litStep)
        return;
    for (const int step : {litStep, now})
        if (step >= 0 && step < StepPattern::maximumLength)
            cells[std::size_t(step)]->repaint();
    litStep = now;
}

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
    const auto clamped =
        std::uint8_t(std::clamp(level, StepPattern::minimumLevel, StepPattern::maximumLevel));
    if (stored == clamped)
        return;
    stored = clamped;
    setting.set(pattern);
    repaint();
}

void StepLaneComponent::applyEdit(Edit edit)
{
    auto pattern = setting.get();
    const int length = patternLength();
    switch (edit)
    {
    case Edit::reset:
        pattern = StepPattern{};
        break;
    case Edit::rotateLeft:
        std::rotate(pattern.kinds.begin(), pattern.kinds.begin() + 1, pattern.kinds.begin() + length);
        std::rotate(pattern.levels.begin(), pattern.levels.begin() + 1, pattern.levels.begin() + length);
        break;
    case Edit::rotateRight:
        std::rotate(pattern.kinds.begin(), pattern.kinds.begin() + length - 1,
                    pattern.kinds.begin() + length);
        std::rotate(pattern.levels.begin(), pattern.levels.begin() + length - 1,
                    pattern.levels.begin() + length);
        break;
    }
    setting.set(pattern);
}

void StepLaneComponent::showMenu(int cellIndex)
{
    juce::PopupMenu menu;
    menu.addItem("Reset Pattern", [this] { applyEdit(Edit::reset); });
    menu.addItem("Rotate Left", [this] { applyEdit(Edit::rotateLeft); });
    menu.addItem("Rotate Right", [this] { applyEdit(Edit::rotateRight); });
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(cells[std::size_t(cellIndex)].get()));
}

StepLaneComponent::Cell::Cell(StepLaneComponent& owner, int cellIndex) : lane(owner), index(cellIndex)
{
    setTitle("Step " + juce::String(cellIndex + 1));
}

juce::String StepLaneComponent::Cell::getTooltip()
{
    const auto& pattern = lane.setting.get();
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
    return bounds.withSizeKeepingCentre(bounds.getWidth(), juce::jmax(4.0f, bounds.getHeight() / 6.0f));
}

void StepLaneComponent::Cell::paint(juce::Graphics& g)
{
    const auto& pattern = lane.setting.get();
    const auto kind = pattern.kinds[std::size_t(index)];
    const float level = float(pattern.levels[std::size_t(index)]) / 100.0f;
    const bool inUse = index < lane.patternLength();
    const float alpha = inUse ? 1.0f : unusedCellAlpha;
    const auto text = findColour(juce::Label::textColourId);

    switch (kind)
    {
    case StepKind::play:
    {
        const auto area = playArea();
        g.setColour(findColour(juce::Slider::thumbColourId).withMultipliedAlpha(alpha));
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
    }
    if (inUse && index == lane.litStep)
    {
        g.setColour(text);
        g.drawRect(getLocalBounds(), 2);
    }
}

void StepLaneComponent::Cell::mouseDown(const juce::MouseEvent& event)
{
    dragged = false;
    levelAtPress = lane.setting.get().levels[std::size_t(index)];
    lane.setCurrentCell(index, false);
    if (event.mods.isPopupMenu())
        lane.showMenu(index);
}

void StepLaneComponent::Cell::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return;
    const int distance = event.getDistanceFromDragStartY();
    if (!dragged && std::abs(distance) < dragThresholdPixels)
        return;
    dragged = true;
    lane.setDraggedCell(index);
    const int change = juce::roundToInt(-float(distance) * 100.0f / float(std::max(1, getHeight())));
    lane.setLevel(index, levelAtPress + change);
}

void StepLaneComponent::Cell::mouseUp(const juce::MouseEvent& event)
{
    lane.setDraggedCell(-1);
    if (dragged || event.mods.isPopupMenu())
        return;
    lane.cycleKind(index);
}

bool StepLaneComponent::Cell::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        lane.setCurrentCell(index + (code == juce::KeyPress::leftKey ? -1 : 1), true);
        return true;
    }
    if (code == juce::KeyPress::spaceKey)
    {
        lane.cycleKind(index);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const int step =
            (key.getModifiers().isShiftDown() ? 1 : levelKeyStep) * (code == juce::KeyPress::upKey ? 1 : -1);
        lane.setLevel(index, lane.setting.get().levels[std::size_t(index)] + step);
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> StepLaneComponent::Cell::createAccessibilityHandler()
{
    // Read out as "Step 3: rest, 60 %"; the press action cycles the kind as a click does.
    struct CellValue : juce::AccessibilityTextValueInterface
    {
        explicit CellValue(Cell& c) : cell(c) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            const auto& pattern = cell.lane.setting.get();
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
