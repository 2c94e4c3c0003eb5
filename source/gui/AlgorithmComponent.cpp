/*
 * Builds the algorithm band: the selector on top and, below it, the options panel of the algorithm
 * the "algorithm" setting names. All three panels are children from the start, but only the
 * current one is visible. The optionsShown attachment reacts to changes of that setting by
 * switching the visible panel and laying the band out again. The lower grid cell always goes to
 * whichever panel getOptionsFor returns for the current number.
 */
#include "gui/AlgorithmComponent.h"

#include "algorithms/AlgorithmType.h"
#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

AlgorithmComponent::AlgorithmComponent(ParameterSet& parameterSet)
    : settings(parameterSet), algorithmChoice(parameterSet.algorithm.getValue()), randomOptions(parameterSet),
      linearOptions(parameterSet.linearParameters), spiralOptions(parameterSet.spiralParameters),
      optionsShown(parameterSet.algorithm.getValue(),
                   [this](const juce::var&)
                   {
                       // Visibility first, then layout, because resized() places the panel that
                       // getOptionsFor returns for the new number.
                       showCurrentOptions();
                       resized();
                   })
{
    addAndMakeVisible(algorithmChoice);
    // Added hidden; showCurrentOptions below makes at most one of the three visible.
    addChildComponent(randomOptions);
    addChildComponent(linearOptions);
    addChildComponent(spiralOptions);
    showCurrentOptions();
}

AlgorithmComponent::~AlgorithmComponent() = default;

int AlgorithmComponent::currentAlgorithm() const
{
    // Read from the setting each time rather than kept in a field, so layout and visibility cannot
    // fall out of step with it.
    return static_cast<int>(settings.algorithm.getValue().getValue());
}

juce::Component* AlgorithmComponent::getOptionsFor(int algorithm) noexcept
{
    switch (algorithm)
    {
    case AlgorithmType::Random:
        return &randomOptions;
    case AlgorithmType::Linear:
        return &linearOptions;
    case AlgorithmType::Spiral:
        return &spiralOptions;
    default:
        // No panel: showCurrentOptions then hides all three.
        return nullptr;
    }
}

void AlgorithmComponent::showCurrentOptions()
{
    auto* shown = getOptionsFor(currentAlgorithm());
    // With shown == nullptr no comparison matches, so every panel is hidden.
    for (auto* options :
         {static_cast<juce::Component*>(&randomOptions), static_cast<juce::Component*>(&linearOptions),
          static_cast<juce::Component*>(&spiralOptions)})
        options->setVisible(options == shown);
}

void AlgorithmComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void AlgorithmComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // One column, two equal rows: at a height of 200 the selector and the options each get a
    // 100-pixel cell before margins.
    auto grid = quillmark::makeGrid();
    grid.templateColumns = {Track(Fr(1))};
    grid.templateRows = {Track(Fr(1)), Track(Fr(1))};
    // The selector draws its name 10 pixels in, where the options panels' labels start
    // (5 for the panel, 5 for the label's border).
    grid.items.add(
        juce::GridItem(algorithmChoice).withMargin(juce::GridItem::Margin(5.0f, 5.0f, 5.0f, 0.0f)));
    // An algorithm number without options still takes the lower cell, leaving it empty.
    grid.items.add(juce::GridItem(getOptionsFor(currentAlgorithm()))
                       .withMargin(juce::GridItem::Margin(0.0f, 5.0f, 0.0f, 5.0f)));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
