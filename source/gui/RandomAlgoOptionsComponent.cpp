/*
 * Builds the Random options panel: a "Seed" caption, an editable field with the key in
 * hexadecimal, a "New Seed" button and the "Replace" toggle, in one grid row. The key lives in the
 * random parameters, and keyAttachment calls showKey whenever it changes. showKey rewrites
 * keyText, which the field displays because its text value refers to it. Every change made from
 * this panel records the key it replaces in previousKey, and the field's right-click menu uses
 * that to go back. Those changes come from typing, pasting, choosing from the menu or pressing New
 * Seed.
 */
#include "gui/RandomAlgoOptionsComponent.h"

#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

namespace
{
// Buttons take this share of the panel's height: a 40-pixel panel gives 30-pixel buttons.
constexpr float buttonHeightRatio = 0.75f;
}

// The attachments read parameters and replaceToggle, which the class declares before them, so both
// exist by the time the attachments are built.
RandomAlgoOptionsComponent::RandomAlgoOptionsComponent(ParameterSet& parameterSet)
    : parameters(parameterSet),
      keyAttachment(parameters.randomParameters.key.getValue(), [this](const juce::var&) { showKey(); }),
      replaceAttachment(parameters.randomParameters.replace.getValue(), replaceToggle)
{
    // From here on, writing keyText is how the field's shown text changes; nothing sets the
    // label's text directly.
    keyLabel.getTextValue().referTo(keyText);
    keyLabel.setTitle("Seed");
    keyLabel.setTooltip(
        "The seed in hexadecimal. Click to type or paste one (1 to 16 hexadecimal digits) "
        "to play a pattern again; right-click to copy it or to go back to the previous seed.");
    keyLabel.onTextEdited = [this](const juce::String& text) { useTypedKey(text); };
    keyLabel.onContextMenu = [this] { showSeedMenu(); };

    seedLabel.setText("Seed", juce::dontSendNotification);
    seedLabel.setTooltip("The number used to initialize the random number generator that "
                         "chooses the notes to play.");

    newSeedButton.setButtonText("New Seed");
    newSeedButton.setTooltip("Pick a new random seed, so that the random choices change. Right-click the "
                             "seed to go back to the previous one.");
    // newRandomKey is not trusted to change the key: only a real change overwrites previousKey, so
    // an unchanged key keeps the older one for the menu.
    newSeedButton.onClick = [this]
    {
        const auto keyBefore = currentKey();
        parameters.newRandomKey();
        if (currentKey() != keyBefore)
            previousKey = keyBefore;
    };

    replaceToggle.setButtonText("Replace");
    replaceToggle.setTooltip("Normally, the random algorithm does not repeat a note in a set of "
                             "notes until all notes have been played. When this is on, it will "
                             "possibly repeat notes sooner (but not back-to-back).");

    for (auto* child :
         std::initializer_list<juce::Component*>{&keyLabel, &seedLabel, &newSeedButton, &replaceToggle})
        addAndMakeVisible(child);
}

RandomAlgoOptionsComponent::~RandomAlgoOptionsComponent() = default;

juce::String RandomAlgoOptionsComponent::formatKey(std::int64_t key)
{
    // The 64-bit form is printed as its bit pattern, so -1 comes out as sixteen "f" digits, which
    // parseKey reads back as -1.
    return juce::String::toHexString(static_cast<juce::int64>(key));
}

std::int64_t RandomAlgoOptionsComponent::currentKey() const
{
    return parameters.randomParameters.key.load();
}

void RandomAlgoOptionsComponent::showKey()
{
    keyText = formatKey(currentKey());
}

void RandomAlgoOptionsComponent::changeKey(std::int64_t newKey)
{
    // Storing the same key again leaves previousKey alone, so retyping the shown key does not lose
    // the way back.
    const auto keyBefore = currentKey();
    if (newKey != keyBefore)
    {
        previousKey = keyBefore;
        keyAttachment.set(static_cast<juce::int64>(newKey));
    }
}

void RandomAlgoOptionsComponent::useTypedKey(const juce::String& text)
{
    // Text that names no key is ignored, and the key stays as it was.
    if (const auto key = SeedFieldComponent::parseKey(text))
        changeKey(*key);
    // The field holds what was typed until it shows the key again: the same key in its
    // usual form, or the unchanged key after text that names none.
    showKey();
}

// Built afresh for each right-click, so the previous-seed item reflects previousKey at that
// moment. Without a previous key the item is shown but disabled.
juce::PopupMenu RandomAlgoOptionsComponent::createSeedMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(copySeedItem, "Copy Seed");
    menu.addItem(pasteSeedItem, "Paste Seed");
    menu.addSeparator();
    if (previousKey)
        menu.addItem(previousSeedItem, "Previous Seed (" + formatKey(*previousKey) + ")");
    else
        menu.addItem(previousSeedItem, "Previous Seed", false);
    return menu;
}

void RandomAlgoOptionsComponent::seedMenuItemChosen(int itemId)
{
    // The ids come from the SeedMenuItem enum, which starts at 1. A dismissed menu reports 0 and
    // falls to the default case.
    switch (itemId)
    {
    case copySeedItem:
        juce::SystemClipboard::copyTextToClipboard(formatKey(currentKey()));
        break;
    case pasteSeedItem:
        useTypedKey(juce::SystemClipboard::getTextFromClipboard());
        break;
    case previousSeedItem:
        // Choosing this twice in a row toggles between the same two keys.
        if (previousKey)
            changeKey(*previousKey); // the key it replaces becomes the previous one: a swap
        break;
    default:
        break;
    }
}

void RandomAlgoOptionsComponent::showSeedMenu()
{
    // The menu is shown asynchronously, so the panel may be gone by the time a choice arrives. The
    // SafePointer turns that case into no action.
    createSeedMenu().showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(&keyLabel),
        [safeThis = juce::Component::SafePointer<RandomAlgoOptionsComponent>(this)](int result)
        {
            if (safeThis != nullptr)
                safeThis->seedMenuItemChosen(result);
        });
}

void RandomAlgoOptionsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::PropertyComponent::backgroundColourId));
}

void RandomAlgoOptionsComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // The New Seed button is sized to fit its text at this height, rather than filling its grid
    // cell.
    const int buttonHeight = static_cast<int>(static_cast<float>(getHeight()) * buttonHeightRatio);
    const int buttonWidth = getLookAndFeel().getTextButtonWidthToFitText(newSeedButton, buttonHeight);

    auto grid = quillmark::makeGrid();
    // Four columns in the ratio 1:2:2:1, filled left to right in the order the items are added:
    // caption, key field, button and toggle.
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
