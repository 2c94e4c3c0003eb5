#include "gui/StepLaneComponent.h"

#include "plugin/ParameterIds.h"
#include "plugin/PatternSetting.h"

#include <algorithm>

namespace noteweft
{

namespace
{
constexpr const char* lengthTooltip = "How many of the pattern's steps are played before it starts again.";
constexpr const char* cellTooltip = "A click turns the step to play, rest or tie (the note before it lasts "
                                    "on); drag up or down to set its level. Right-click: reset or rotate.";
constexpr int lengthColumnWidth = 104;
constexpr int cellGap = 2;
constexpr int refreshesPerSecond = 30;
// A drag over the cell's full height moves the level by 100 %; shorter moves are clicks.
constexpr int dragThresholdPixels = 3;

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
} // namespace

StepLaneComponent::StepLaneComponent(juce::AudioProcessorValueTreeState& tree, PatternSetting& pattern,
                                     std::function<int()> patternStepNow)
    : setting(pattern), stepNow(std::move(patternStepNow))
{
    lengthLabel.setText("Pattern Steps", juce::dontSendNotification);
    lengthLabel.setTooltip(lengthTooltip);
    lengthSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 28, 20);
    lengthSlider.setTooltip(lengthTooltip);
    lengthSlider.setTitle("Pattern steps");
    lengthAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::patternLength, lengthSlider);
    addAndMakeVisible(lengthLabel);
    addAndMakeVisible(lengthSlider);

    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        cells[std::size_t(i)] = std::make_unique<Cell>(*this, i);
        addAndMakeVisible(*cells[std::size_t(i)]);
    }

    // Cells past the length are dimmed; both the length and the pattern repaint them.
    lengthValue.referTo(tree.getParameterAsValue(ParameterIDs::patternLength));
    lengthListener.onChange = [this](juce::Value&) { repaint(); };
    lengthValue.addListener(&lengthListener);
    patternListener.onChange = [this](juce::Value&) { repaint(); };
    setting.getValue().addListener(&patternListener);

    startTimerHz(refreshesPerSecond);
}

StepLaneComponent::~StepLaneComponent()
{
    setting.getValue().removeListener(&patternListener);
    lengthValue.removeListener(&lengthListener);
}

int StepLaneComponent::patternLength() const
{
    return StepPattern::clampLength(juce::roundToInt(lengthSlider.getValue()));
}

void StepLaneComponent::resized()
{
    auto area = getLocalBounds();
    auto lengthColumn = area.removeFromLeft(lengthColumnWidth);
    lengthLabel.setBounds(lengthColumn.removeFromTop(lengthColumn.getHeight() / 2));
    lengthSlider.setBounds(lengthColumn.reduced(2, 2));

    area.removeFromLeft(cellGap);
    const float cellWidth = float(area.getWidth()) / float(StepPattern::maximumLength);
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        const int left = area.getX() + juce::roundToInt(float(i) * cellWidth);
        const int right = area.getX() + juce::roundToInt(float(i + 1) * cellWidth);
        cells[std::size_t(i)]->setBounds(left, area.getY() + 4, std::max(1, right - left - cellGap),
                                         std::max(1, area.getHeight() - 8));
    }
}

void StepLaneComponent::paint(juce::Graphics&) {}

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
    setTooltip(cellTooltip);
    setTitle("Step " + juce::String(cellIndex + 1));
}

void StepLaneComponent::Cell::paint(juce::Graphics& g)
{
    const auto& laf = getLookAndFeel();
    const auto& pattern = lane.setting.get();
    const auto kind = pattern.kinds[std::size_t(index)];
    const float level = float(pattern.levels[std::size_t(index)]) / 100.0f;
    const bool inUse = index < lane.patternLength();
    const bool lit = inUse && index == lane.litStep;

    auto bounds = getLocalBounds().toFloat();
    const auto track = laf.findColour(juce::Slider::backgroundColourId);
    const auto fill = laf.findColour(juce::Slider::thumbColourId);
    const auto text = laf.findColour(juce::Label::textColourId);
    const float alpha = inUse ? 1.0f : 0.3f;

    g.setColour(track.withMultipliedAlpha(alpha));
    g.fillRect(bounds);
    switch (kind)
    {
    case StepKind::play:
        g.setColour(fill.withMultipliedAlpha(alpha));
        g.fillRect(bounds.withTop(bounds.getBottom() - bounds.getHeight() * level));
        break;
    case StepKind::rest:
        g.setColour(text.withMultipliedAlpha(alpha));
        g.fillRect(bounds.withSizeKeepingCentre(bounds.getWidth() * 0.5f, 2.0f));
        break;
    case StepKind::tie:
        // A bar through the cell, joining it to the note before.
        g.setColour(fill.withMultipliedAlpha(alpha * 0.6f));
        g.fillRect(bounds.withSizeKeepingCentre(bounds.getWidth() + float(cellGap) * 2.0f, 6.0f));
        break;
    }
    if (lit)
    {
        g.setColour(text);
        g.drawRect(bounds, 2.0f);
    }
}

void StepLaneComponent::Cell::mouseDown(const juce::MouseEvent& event)
{
    dragged = false;
    levelAtPress = lane.setting.get().levels[std::size_t(index)];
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
    const int change = juce::roundToInt(-float(distance) * 100.0f / float(std::max(1, getHeight())));
    auto pattern = lane.setting.get();
    pattern.levels[std::size_t(index)] =
        std::uint8_t(std::clamp(levelAtPress + change, StepPattern::minimumLevel, StepPattern::maximumLevel));
    lane.setting.set(pattern);
    repaint();
}

void StepLaneComponent::Cell::mouseUp(const juce::MouseEvent& event)
{
    if (dragged || event.mods.isPopupMenu())
        return;
    auto pattern = lane.setting.get();
    auto& kind = pattern.kinds[std::size_t(index)];
    kind = nextKind(kind);
    lane.setting.set(pattern);
    repaint();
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
                                               [this]
                                               {
                                                   auto pattern = lane.setting.get();
                                                   pattern.kinds[std::size_t(index)] =
                                                       nextKind(pattern.kinds[std::size_t(index)]);
                                                   lane.setting.set(pattern);
                                               }),
        juce::AccessibilityHandler::Interfaces{std::make_unique<CellValue>(*this)});
}
} // namespace noteweft
