/*
 * Puts the editor's panels in one content component of the fixed 1240 x 480 size, scales that
 * component for the zoom, and resizes the editor to match. The zoom starts from the stored choice.
 * A menu choice goes through chooseZoom, which also stores it and, in the Standalone, checks that
 * the window still fits its display. That check also runs after each change of the parent
 * hierarchy, posted to the message queue so the Standalone places its window first.
 */
#include "gui/PluginEditor.h"

#include "gui/EditorColours.h"
#include "gui/EditorZoom.h"
#include "plugin/PluginProcessor.h"

namespace noteweft
{

// The step lane gets functions rather than values: each call reads the processor's current pattern
// step, lane steps and random key.
PluginEditor::PluginEditor(PluginProcessor& owner)
    : juce::AudioProcessorEditor(owner), header(owner.getParameterSet()),
      algorithmPanel(owner.getParameterSet()), mainPanel(owner.getParameterSet()),
      patternBox(owner.getParameterSet()),
      stepLane(
          owner.getParameterSet().getTree(), owner.getParameterSet().pattern,
          [&owner] { return owner.getPatternStepNow(); }, [&owner] { return owner.getLaneStepsNow(); },
          [&owner] { return owner.getParameterSet().randomParameters.key.load(); }),
      liveStrip(owner.getLiveActivity(), owner.standaloneControls()), inStandalone(owner.runsStandalone())
{
    // Set before the panels become children, so their widgets are not rebuilt for it; they
    // read the colours from it whenever they paint.
    raiseControlContrast(lookAndFeel);
    setLookAndFeel(&lookAndFeel);

    addAndMakeVisible(content);
    content.addAndMakeVisible(header);
    content.addAndMakeVisible(algorithmPanel);
    content.addAndMakeVisible(mainPanel);
    content.addAndMakeVisible(patternBox);
    content.addAndMakeVisible(stepLane);
    content.addAndMakeVisible(liveStrip);
    content.addAndMakeVisible(focusRing);
    addKeyListener(&focusRing);

    header.getZoom = [this] { return zoomPercent; };
    header.onZoomChosen = [this](int percent) { chooseZoom(percent); };
    // zoomPercent starts at 0, so this first call sizes the editor rather than returning as if the
    // zoom were already shown.
    setZoom(EditorZoom::kept());
}

PluginEditor::~PluginEditor()
{
    removeKeyListener(&focusRing);
    setLookAndFeel(nullptr);
}

void PluginEditor::setZoom(int percent)
{
    if (!EditorZoom::isOffered(percent) || percent == zoomPercent)
        return;
    zoomPercent = percent;
    const float scale = float(percent) / 100.0f;
    content.setTransform(juce::AffineTransform::scale(scale));
    // Only the editor's size follows the zoom; the content stays at 1240 x 480. At 125% the editor
    // becomes 1550 x 600.
    setSize(juce::roundToInt(float(width) * scale), juce::roundToInt(float(height) * scale));
}

void PluginEditor::chooseZoom(int percent)
{
    if (!EditorZoom::isOffered(percent))
        return;
    setZoom(percent);
    UserSettings::setEditorZoom(percent);
    keepStandaloneWindowOnScreen();
}

void PluginEditor::parentHierarchyChanged()
{
    // The Standalone places its window once it is built around the editor: look afterwards.
    if (inStandalone)
        juce::MessageManager::callAsync(
            [safeThis = juce::Component::SafePointer<PluginEditor>(this)]
            {
                // The editor may be deleted before the posted call runs; the SafePointer then
                // reads null and nothing is done.
                if (safeThis != nullptr)
                    safeThis->keepStandaloneWindowOnScreen();
            });
}

void PluginEditor::keepStandaloneWindowOnScreen()
{
    auto* window = getTopLevelComponent();
    if (!inStandalone || window == nullptr || window == this || !window->isOnDesktop())
        return;
    const auto frameOf = [window]
    {
        auto* peer = window->getPeer();
        const auto frame =
            peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
        return frame ? *frame : juce::BorderSize<int>();
    };
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(window->getScreenBounds());
    if (display == nullptr)
        return;
    const auto usable = display->userArea;

    // What the window adds around the editor stays the same at every zoom.
    const auto outer = frameOf().addedTo(window->getScreenBounds());
    // The frame and window parts outside the editor, measured once at the current zoom and reused
    // for each zoom tried.
    const int outsideWidth = outer.getWidth() - getWidth();
    const int outsideHeight = outer.getHeight() - getHeight();
    const auto fits = [&](int percent)
    {
        const float scale = float(percent) / 100.0f;
        return juce::roundToInt(float(width) * scale) + outsideWidth <= usable.getWidth() &&
               juce::roundToInt(float(height) * scale) + outsideHeight <= usable.getHeight();
    };
    // Takes the list's last entry below the current zoom that fits, or its first entry when none
    // fits. For example, with a usable area of 1366 x 728 and 30 pixels of title bar, 125% needs
    // 1550 wide and fails, while 100% needs 1240 x 510 and fits. This setZoom does not store the
    // choice.
    if (!fits(zoomPercent))
    {
        int percent = EditorZoom::percentages.front();
        for (const int offered : EditorZoom::percentages)
            if (offered < zoomPercent && fits(offered))
                percent = offered;
        setZoom(percent);
    }

    const auto frame = frameOf();
    const auto now = frame.addedTo(window->getScreenBounds());
    // constrainedWithin moves the outer rectangle into the usable area. Taking the frame off the
    // moved rectangle gives the new top-left for the window's own bounds.
    const auto placed = now.constrainedWithin(usable);
    if (placed != now)
        window->setTopLeftPosition(frame.subtractedFrom(placed).getPosition());
}

void PluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginEditor::resized()
{
    // The content keeps the standard size whatever the zoom; its transform scales it.
    content.setBounds(0, 0, width, height);

    // From the 1240 x 480 content, 10 pixels come off the bottom and 50 go to the header, leaving
    // 420 for both columns. The left column is 610 wide after its margins.
    auto area = content.getLocalBounds().withTrimmedBottom(bottomMargin);
    header.setBounds(area.removeFromTop(headerHeight));
    auto left = area.removeFromLeft(columnWidth).reduced(margin, 0);
    mainPanel.setBounds(left.removeFromTop(mainPanelHeight));

    // The algorithm band is as wide as the column; the boxes below it keep the margins.
    auto right = area;
    // The right column then stacks 75 + 120 + 5 + 90 + 5 + 125 = 420, the sum the header's
    // static_assert checks.
    algorithmPanel.setBounds(right.removeFromTop(algorithmPanelHeight));
    right.reduce(margin, 0);
    patternBox.setBounds(right.removeFromTop(patternBoxHeight));
    right.removeFromTop(margin);
    stepLane.setBounds(right.removeFromTop(stepLaneHeight));
    right.removeFromTop(margin);
    liveStrip.setBounds(right.removeFromTop(liveStripHeight));

    focusRing.setBounds(content.getLocalBounds());
}
} // namespace noteweft
