#include "RandomAlgoOptionsComponent.h"

#include "ParameterSet.h"
#include "widgets/GridDefaults.h"

namespace noteweft
{

namespace
{
constexpr float buttonHeightRatio = 0.75f;
}

RandomAlgoOptionsComponent::RandomAlgoOptionsComponent(ParameterSet& parameterSet) : parameters(parameterSet)
{
    // The key listener sits on this panel's own value, so it goes away with the panel.
    keyValue.referTo(parameters.randomParameters.key.getValue());
    keyListener.onChange = [this](juce::Value&) { showKey(); };
    keyValue.addListener(&keyListener);

    addAndMakeVisible(keyLabel);
    keyLabel.getTextValue().referTo(keyText);
    showKey();

    seedLabel.setText("Seed", juce::dontSendNotification);
    seedLabel.setTooltip("The number used to initialize the random number generator that "
                         "chooses the notes to play.");
    addAndMakeVisible(seedLabel);

    newSeedButton.setButtonText("New Seed");
    newSeedButton.onClick = [this] { parameters.newRandomKey(); };
    addAndMakeVisible(newSeedButton);

    replaceToggle.setButtonText("Replace");
    replaceToggle.setTooltip("Normally, the random algorithm does not repeat a note in a set of "
                             "notes until all notes have been played. When this is on, it will "
                             "possibly repeat notes sooner (but not back-to-back).");
    replaceToggle.onClick = [this]
    { parameters.randomParameters.replace.getValue() = replaceToggle.getToggleState(); };

    replaceListener.onChange = [this](juce::Value& value)
    { replaceToggle.setToggleState(static_cast<bool>(value.getValue()), juce::sendNotification); };
    replaceListener.valueChanged(parameters.randomParameters.replace.getValue());
    parameters.randomParameters.replace.getValue().addListener(&replaceListener);

    addAndMakeVisible(replaceToggle);
}

RandomAlgoOptionsComponent::~RandomAlgoOptionsComponent()
{
    parameters.randomParameters.replace.getValue().removeListener(&replaceListener);
}

juce::String RandomAlgoOptionsComponent::formatKey(std::int64_t key)
{
    return juce::String::toHexString(static_cast<juce::int64>(key));
}

void RandomAlgoOptionsComponent::showKey()
{
    keyText = formatKey(static_cast<juce::int64>(keyValue.getValue()));
}

void RandomAlgoOptionsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void RandomAlgoOptionsComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    const int buttonHeight = static_cast<int>(static_cast<float>(getHeight()) * buttonHeightRatio);
    const int buttonWidth = getLookAndFeel().getTextButtonWidthToFitText(newSeedButton, buttonHeight);

    auto grid = quillmark::makeGrid();
    grid.templateColumns = {Track(Fr(1)), Track(Fr(2)), Track(Fr(2)), Track(Fr(1))};
    grid.templateRows = {Track(Fr(1))};
    grid.items.add(juce::GridItem(seedLabel));
    grid.items.add(juce::GridItem(keyLabel));
    grid.items.add(juce::GridItem(newSeedButton)
                       .withWidth(static_cast<float>(buttonWidth))
                       .withHeight(static_cast<float>(buttonHeight)));
    grid.items.add(juce::GridItem(replaceToggle));
    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
