#pragma once

#include "engine/StepPattern.h"
#include "gui/ParameterSlider.h"
#include "gui/widgets/ValueListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace noteweft
{

class PatternSetting;

/** The step lane below the "Pattern" box: the "Pattern Steps" control and one cell per step.
    A click on a cell cycles play, rest and tie; a drag up or down sets its level; a
    right-click offers reset and rotation. The cell of the step now due lights up. */
class StepLaneComponent : public juce::Component, private juce::Timer
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    /** `patternStepNow` tells the step now due (-1: none); it is asked from a timer. */
    StepLaneComponent(juce::AudioProcessorValueTreeState& tree, PatternSetting& pattern,
                      std::function<int()> patternStepNow);
    ~StepLaneComponent() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    /** One step's cell: draws the step's kind and level, and turns mouse gestures into
        changes of the whole pattern. */
    class Cell : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Cell(StepLaneComponent& owner, int index);
        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        StepLaneComponent& lane;
        const int index;
        int levelAtPress = 100;
        bool dragged = false;
    };

    /** The pattern operations of the cells' menu. */
    enum class Edit
    {
        reset,
        rotateLeft,
        rotateRight
    };
    void applyEdit(Edit edit);
    void showMenu(int cellIndex);

    juce::Label lengthLabel;
    ParameterSlider lengthSlider;
    std::unique_ptr<SliderAttachment> lengthAttachment;
    std::array<std::unique_ptr<Cell>, StepPattern::maximumLength> cells;

    /** The step shown lit, -1 for none. */
    int getLitStep() const noexcept { return litStep; }
    /** Reads the step now due and repaints what changed; the timer calls it. */
    void refreshLitStep();

private:
    void timerCallback() override { refreshLitStep(); }
    int patternLength() const;

    PatternSetting& setting;
    std::function<int()> stepNow;
    juce::Value lengthValue;
    quillmark::ValueListener lengthListener;
    quillmark::ValueListener patternListener;
    int litStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepLaneComponent)
};
} // namespace noteweft
