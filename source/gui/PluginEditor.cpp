#include "PluginEditor.h"

#include "../PluginProcessor.h"

PluginEditor::PluginEditor(PluginProcessor& processor) : juce::AudioProcessorEditor(processor)
{
    setSize(620, 545);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginEditor::resized() {}
