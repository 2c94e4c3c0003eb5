#pragma once

#include "gui/AlgoChoiceComponent.h"
#include "gui/LinearAlgoOptionsComponent.h"
#include "gui/RandomAlgoOptionsComponent.h"
#include "gui/SpiralAlgoOptionsComponent.h"
#include "gui/widgets/SettingAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

class ParameterSet;

/** The algorithm band: the selector above, the options of the selected algorithm below. */
class AlgorithmComponent : public juce::Component
{
public:
    explicit AlgorithmComponent(ParameterSet& parameterSet);
    ~AlgorithmComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The options panel of this algorithm number, or nullptr for a number without one. */
    juce::Component* getOptionsFor(int algorithm) noexcept;

    ParameterSet& settings;
    AlgoChoiceComponent algorithmChoice;
    RandomAlgoOptionsComponent randomOptions;
    LinearAlgoOptionsComponent linearOptions;
    SpiralAlgoOptionsComponent spiralOptions;

private:
    int currentAlgorithm() const;
    void showCurrentOptions();

    /** Shows the options of the algorithm the setting names, and none for a number without. */
    quillmark::SettingAttachment optionsShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlgorithmComponent)
};
} // namespace noteweft
