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

/** The plug-in's window: the header across the top, the main parameter panel in the left
    column, and in the right column the algorithm band, the "Pattern" box, the step lane and
    the live strip, in `width` x `height`: low enough for a laptop's screen. Every
    control is bound to the processor's parameters and settings, so the window keeps no state
    of its own beyond its zoom, which the player keeps for every instance. A ring over the
    panels shows which control has keyboard focus.

    The panels sit in one content component of the standard size; the zoom scales it, and the
    window takes the scaled size (a host's own display scaling applies on top). */
class PluginEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int columnWidth = 620;
    static constexpr int width = 2 * columnWidth;
    static constexpr int margin = 5;
    static constexpr int headerHeight = 50;
    static constexpr int algorithmPanelHeight = 75;
    static constexpr int mainPanelHeight = 420;
    static constexpr int patternBoxHeight = 120;
    static constexpr int stepLaneHeight = 90;
    static constexpr int liveStripHeight = 125;
    /** The strip keeps a wider margin from the window's bottom edge. */
    static constexpr int bottomMargin = 2 * margin;
    static constexpr int height = headerHeight + mainPanelHeight + bottomMargin;
    static_assert(algorithmPanelHeight + patternBoxHeight + margin + stepLaneHeight + margin +
                          liveStripHeight ==
                      mainPanelHeight,
                  "both columns end at the same height");

    explicit PluginEditor(PluginProcessor& owner);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Shows the editor at this zoom, one of EditorZoom::percentages (others are ignored). */
    void setZoom(int percent);
    int getZoom() const noexcept { return zoomPercent; }
    /** The player's choice from the menu: shown, and kept for the editors opened later. */
    void chooseZoom(int percent);

    /** In the Standalone, whose window the editor fills: moves the window onto the usable
        area of its display and, when it is larger than that area at this zoom, shows it at
        the largest offered zoom that fits (without keeping that). Elsewhere the host places
        its windows, and this does nothing. */
    void keepStandaloneWindowOnScreen();

    /** The framework's default look-and-feel, with the colours of selected segments and
        slider tracks raised to a readable contrast; declared first, so it outlives every
        component that draws with it. */
    juce::LookAndFeel_V4 lookAndFeel;
    /** Shows the controls' tooltips; one window serves every open editor. */
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;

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
    void parentHierarchyChanged() override;

    int zoomPercent = 0;
    const bool inStandalone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
} // namespace noteweft
