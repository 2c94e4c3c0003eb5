#include "gui/PluginEditor.h"

#include "gui/EditorColours.h"
#include "plugin/PluginProcessor.h"

namespace noteweft
{

PluginEditor::PluginEditor(PluginProcessor& owner)
    : juce::AudioProcessorEditor(owner), header(owner.getParameterSet()),
      algorithmPanel(owner.getParameterSet()), mainPanel(owner.getParameterSet()),
      patternBox(owner.getParameterSet()),
      stepLane(owner.getParameterSet().getTree(), owner.getParameterSet().pattern,
               [&owner] { return owner.getPatternStepNow(); })
{
    // Set before the panels become children, so their widgets are not rebuilt for it; they
    // read the colours from it whenever they paint.
    raiseControlContrast(lookAndFeel);
    setLookAndFeel(&lookAndFeel);

    addAndMakeVisible(header);
    addAndMakeVisible(algorithmPanel);
    addAndMakeVisible(mainPanel);
    addAndMakeVisible(patternBox);
    addAndMakeVisible(stepLane);
    addAndMakeVisible(focusRing);
    addKeyListener(&focusRing);
    setSize(width, height);
}

PluginEditor::~PluginEditor()
{
    removeKeyListener(&focusRing);
    setLookAndFeel(nullptr);
}

void PluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginEditor::resized()
{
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
    column.performLayout(getLocalBounds());
    focusRing.setBounds(getLocalBounds());
}
} // namespace noteweft
