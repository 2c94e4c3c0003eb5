#pragma once

#include "gui/AlgorithmComponent.h"
#include "gui/FocusRingComponent.h"
#include "gui/HeaderComponent.h"
#include "gui/PatternComponent.h"
#include "gui/PropertyComponent.h"
#include "gui/StepLaneComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

class PluginProcessor;

/** The plug-in's window: the header, the algorithm band, the main parameter panel, the
    "Pattern" box and the step lane, stacked in a fixed window of `width` x `height`. Every
    control is bound to the processor's parameters and settings, so the window keeps no state
    of its own. A ring over the panels shows which control has keyboard focus. */
class PluginEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int width = 620;
    /** The three upper panels take 545; the "Pattern" box and a margin below it the rest. */
    static constexpr int patternBoxHeight = 120;
    static constexpr int stepLaneHeight = 60;
    static constexpr int height = 545 + patternBoxHeight + 5 + stepLaneHeight + 5;

    explicit PluginEditor(PluginProcessor& owner);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The framework's default look-and-feel, with the colours of selected segments and
        slider tracks raised to a readable contrast; declared first, so it outlives every
        component that draws with it. */
    juce::LookAndFeel_V4 lookAndFeel;

    HeaderComponent header;
    AlgorithmComponent algorithmPanel;
    PropertyComponent mainPanel;
    PatternComponent patternBox;
    StepLaneComponent stepLane;
    FocusRingComponent focusRing{*this};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
} // namespace noteweft
