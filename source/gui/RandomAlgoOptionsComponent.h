#pragma once

#include "gui/SeedFieldComponent.h"
#include "gui/widgets/SettingAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace noteweft
{

class ParameterSet;

/** Options of the Random note order: the key (shown in hexadecimal, typed or pasted into
    its field, renewed by "New Seed", copied or taken back from the field's menu) and
    "Replace". */
class RandomAlgoOptionsComponent : public juce::Component
{
public:
    explicit RandomAlgoOptionsComponent(ParameterSet& parameterSet);
    ~RandomAlgoOptionsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The key as the key label shows it: lower-case hexadecimal of its unsigned 64-bit
        form, without leading zeros. */
    static juce::String formatKey(std::int64_t key);

    /** Items of the seed field's menu. */
    enum SeedMenuItem
    {
        copySeedItem = 1,
        pasteSeedItem,
        previousSeedItem
    };

    /** The seed field's menu: copy, paste, and the previous seed once the key has been
        changed from this panel. */
    juce::PopupMenu createSeedMenu() const;
    /** Carries out a choice from the seed menu; 0 (dismissed) does nothing. */
    void seedMenuItemChosen(int itemId);

    /** Uses the key that the text names (see SeedFieldComponent::parseKey); any other text
        keeps the key. Either way the field shows the key afterwards. */
    void useTypedKey(const juce::String& text);

    /** The key before the last change made from this panel, if that changed it. */
    std::optional<std::int64_t> getPreviousKey() const noexcept { return previousKey; }

    ParameterSet& parameters;
    /** The key as text, shown by the key label, whose text refers to it. */
    juce::Value keyText;
    juce::TextButton newSeedButton;
    juce::ToggleButton replaceToggle;
    juce::Label seedLabel;
    SeedFieldComponent keyLabel{"RandomKeyLabel", "00000000"};

private:
    void showKey();
    std::int64_t currentKey() const;
    /** Stores a key chosen in this panel, remembering the one it replaces. */
    void changeKey(std::int64_t newKey);
    void showSeedMenu();

    std::optional<std::int64_t> previousKey;
    quillmark::SettingAttachment keyAttachment, replaceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomAlgoOptionsComponent)
};
} // namespace noteweft
