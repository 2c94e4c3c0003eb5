#pragma once

#include "gui/AlgorithmComponent.h"
#include "gui/FocusRingComponent.h"
#include "gui/HeaderComponent.h"
#include "gui/LiveStripComponent.h"
#include "gui/PatternComponent.h"
#include "gui/PropertyComponent.h"
#include "gui/StepLaneComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

class PluginProcessor;

/** The plug-in's window: the header, the algorithm band, the main parameter panel, the
    "Pattern" box, the step lane and the live strip, stacked in `width` x `height`. Every
    control is bound to the processor's parameters and settings, so the window keeps no state
    of its own beyond its zoom, which the player keeps for every instance. A ring over the
    panels shows which control has keyboard focus.

    The panels sit in one content component of the standard size; the zoom scales it, and the
    window takes the scaled size (a host's own display scaling applies on top). */
class PluginEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int width = 620;
    /** The three upper panels take 545; the "Pattern" box, the step lane and the live strip,
        each with a margin below it, the rest. */
    static constexpr int patternBoxHeight = 120;
    static constexpr int stepLaneHeight = 60;
    static constexpr int liveStripHeight = 44;
    static constexpr int height = 545 + patternBoxHeight + 5 + stepLaneHeight + 5 + liveStripHeight + 5;

    explicit PluginEditor(PluginProcessor& owner);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Shows the editor at this zoom, one of EditorZoom::percentages (others are ignored). */
    void setZoom(int percent);
    int getZoom() const noexcept { return zoomPercent; }
    /** The player's choice from the menu: shown, and kept for the editors opened later. */
    void chooseZoom(int percent);

    /** The framework's default look-and-feel, with the colours of selected segments and
        slider tracks raised to a readable contrast; declared first, so it outlives every
        component that draws with it. */
    juce::LookAndFeel_V4 lookAndFeel;

    /** Holds the panels at the standard size; scaled by the zoom. */
    juce::Component content;
    HeaderComponent header;
    AlgorithmComponent algorithmPanel;
    PropertyComponent mainPanel;
    PatternComponent patternBox;
    StepLaneComponent stepLane;
    LiveStripComponent liveStrip;
    FocusRingComponent focusRing{*this};

private:
    int zoomPercent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
} // namespace noteweft
