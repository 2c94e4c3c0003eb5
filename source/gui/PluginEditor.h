#pragma once

#include "AlgorithmComponent.h"
#include "HeaderComponent.h"
#include "PropertyComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

class PluginProcessor;

/** The plug-in's window: the header, the algorithm band and the main parameter panel,
    stacked in a fixed 620 x 545 window. Every control is bound to the processor's
    parameters and settings, so the window keeps no state of its own. */
class PluginEditor final : public juce::AudioProcessorEditor
{
public:
    explicit PluginEditor(PluginProcessor& owner);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    HeaderComponent header;
    AlgorithmComponent algorithmPanel;
    PropertyComponent mainPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
} // namespace noteweft
