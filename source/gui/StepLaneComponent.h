#pragma once

#include "engine/ArpeggiatorEngine.h"
#include "engine/StepPattern.h"
#include "engine/StepPatternEdits.h"
#include "gui/ParameterSlider.h"
#include "gui/widgets/SettingAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace noteweft
{

class PatternSetting;

/** The step lane below the "Pattern" box: a lane selector (Steps, Ratchet, Pitch, Gate), the
    shown lane's length and one cell per step, numbered below, with a mark at every fourth.
    On the Steps lane a play step is a bar as high as its level, a chord step a bar of three
    stripes, a rest an empty outline, a tie a bar joining the step before; a click cycles play,
    rest, tie and chord, a drag up or down sets the level. On the other lanes each cell shows
    its value (ratchets, semitones or percent; a gate left to the Gate control stays an
    outline) and a drag sets it. A right-click offers reset, rotation and a randomised lane
    drawn from the key. From the keyboard the lane is one Tab stop: the arrows move between
    cells, Space cycles the step, Up and Down change the shown value. The cell of the step
    now due lights up in every lane. */
class StepLaneComponent : public juce::Component, private juce::Timer
{
public:
    using LaneSteps = ArpeggiatorEngine::LaneSteps;
    using ShownLane = StepPatternEdits::EditedLane;

    /** `patternStepNow` and `laneStepsNow` tell the steps now due (-1: none); they are asked
        from a timer. `randomKey` is the key a randomised lane is drawn from. */
    StepLaneComponent(juce::AudioProcessorValueTreeState& tree, PatternSetting& pattern,
                      std::function<int()> patternStepNow, std::function<LaneSteps()> laneStepsNow = {},
                      std::function<std::int64_t()> randomKey = {});
    ~StepLaneComponent() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    /** One step's cell: draws the step's kind and level, and turns mouse gestures and keys
        into changes of the whole pattern. */
    class Cell : public juce::Component, public juce::TooltipClient
    {
    public:
        Cell(StepLaneComponent& owner, int index);
        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        bool keyPressed(const juce::KeyPress& key) override;
        /** The step's kind and level, then how to change them. */
        juce::String getTooltip() override;

        /** Where a play step's bar may reach, a rest's outline and a tie's bar lie. */
        juce::Rectangle<float> playArea() const;
        juce::Rectangle<float> tieArea() const;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        void paintLaneValue(juce::Graphics& g, float alpha);

        StepLaneComponent& lane;
        const int index;
        int levelAtPress = 100;
        bool dragged = false;
    };

    /** The pattern operations of the cells' menu, on the lane shown. */
    enum class Edit
    {
        reset,
        rotateLeft,
        rotateRight,
        randomise
    };
    void applyEdit(Edit edit);
    void showMenu(int cellIndex);

    /** Changes of one step, as the mouse and the keys make them. */
    void cycleKind(int cellIndex);
    void setLevel(int cellIndex, int level);
    /** Sets the shown lane's value of a step (the level on the Steps lane), clamped to its
        range; on the Gate lane, StepPattern::gateAsControl leaves the step to the Gate control. */
    void setLaneValue(int cellIndex, int value);
    int laneValue(int cellIndex) const;

    /** The lane the cells show and edit. */
    ShownLane getShownLane() const noexcept { return shownLane; }
    void showLane(ShownLane lane);
    /** The shown lane's length: "Pattern Steps" for the steps, the lane's own otherwise. */
    int shownLength() const;

    /** The cell that Tab reaches (the lane's one stop) and the arrows move from. */
    int getCurrentCell() const noexcept { return currentCell; }
    /** Makes this cell the lane's Tab stop; with `focus`, gives it the keyboard focus. */
    void setCurrentCell(int cellIndex, bool focus);

    /** The cell whose level is being dragged, -1 for none: its level is shown as a number. */
    int getDraggedCell() const noexcept { return draggedCell; }
    /** Where the dragged level's number is drawn, in the lane's coordinates (empty while no
        level is dragged). */
    juce::Rectangle<int> levelNumberArea() const;
    /** Where a cell's number is drawn below it, and the mark before every fourth step. */
    juce::Rectangle<int> stepNumberArea(int cellIndex) const;
    juce::Rectangle<int> groupMarkArea(int cellIndex) const;

    juce::ComboBox laneChoice;
    juce::Label lengthLabel;
    ParameterSlider lengthSlider;
    juce::Slider laneLengthSlider; // the shown lane's length, beside the steps

    std::array<std::unique_ptr<Cell>, StepPattern::maximumLength> cells;

    /** The step shown lit in the lane shown, -1 for none. */
    int getLitStep() const noexcept { return litStep; }
    /** Reads the step now due and repaints what changed; the timer calls it. */
    void refreshLitStep();

    /** Pixels between neighbouring cells: room for a focus ring and for a tie's join. */
    static constexpr int cellGap = 3;

private:
    void timerCallback() override { refreshLitStep(); }
    int patternLength() const;
    void setDraggedCell(int cellIndex);
    int stepNowInShownLane() const;

    PatternSetting& setting;
    std::function<int()> stepNow;
    std::function<LaneSteps()> laneStepsNow;
    std::function<std::int64_t()> keyNow;
    ShownLane shownLane = ShownLane::steps;
    int litStep = -1;
    int currentCell = 0;
    int draggedCell = -1;
    /** Cells past the length are dimmed: both the length and the pattern repaint them. */
    quillmark::SettingAttachment lengthShown, patternShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepLaneComponent)
};
} // namespace noteweft
