#include "gui/PluginEditor.h"

#include "gui/EditorColours.h"
#include "gui/EditorZoom.h"
#include "plugin/PluginProcessor.h"

namespace noteweft
{

PluginEditor::PluginEditor(PluginProcessor& owner)
    : juce::AudioProcessorEditor(owner), header(owner.getParameterSet()),
      algorithmPanel(owner.getParameterSet()), mainPanel(owner.getParameterSet()),
      patternBox(owner.getParameterSet()),
      stepLane(owner.getParameterSet().getTree(), owner.getParameterSet().pattern,
               [&owner] { return owner.getPatternStepNow(); }),
      liveStrip(owner.getLiveActivity())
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
    setSize(juce::roundToInt(float(width) * scale), juce::roundToInt(float(height) * scale));
}

void PluginEditor::chooseZoom(int percent)
{
    if (!EditorZoom::isOffered(percent))
        return;
    setZoom(percent);
    UserSettings::setEditorZoom(percent);
}

void PluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginEditor::resized()
{
    // The content keeps the standard size whatever the zoom; its transform scales it.
    content.setBounds(0, 0, width, height);

    juce::FlexBox column(juce::FlexBox::Direction::column, juce::FlexBox::Wrap::noWrap,
                         juce::FlexBox::AlignContent::center, juce::FlexBox::AlignItems::stretch,
                         juce::FlexBox::JustifyContent::flexStart);
    column.items.add(juce::FlexItem(620.0f, 50.0f, header));
    column.items.add(juce::FlexItem(620.0f, 75.0f, algorithmPanel));
    column.items.add(
        juce::FlexItem(610.0f, 420.0f, mainPanel).withMargin(juce::FlexItem::Margin(0.0f, 5.0f, 0.0f, 5.0f)));
    column.items.add(juce::FlexItem(610.0f, float(patternBoxHeight), patternBox)
                         .withMargin(juce::FlexItem::Margin(0.0f, 5.0f, 5.0f, 5.0f)));
    column.items.add(juce::FlexItem(610.0f, float(stepLaneHeight), stepLane)
                         .withMargin(juce::FlexItem::Margin(0.0f, 5.0f, 5.0f, 5.0f)));
    column.items.add(juce::FlexItem(610.0f, float(liveStripHeight), liveStrip)
                         .withMargin(juce::FlexItem::Margin(0.0f, 5.0f, 5.0f, 5.0f)));
    column.performLayout(content.getLocalBounds());
    focusRing.setBounds(content.getLocalBounds());
}
} // namespace noteweft
