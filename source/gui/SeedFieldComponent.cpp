/*
 * A Label that forwards committed edits and context-menu clicks to its owner's callbacks, and
 * turns hexadecimal text into a 64-bit key.
 */
#include "gui/SeedFieldComponent.h"

namespace noteweft
{

SeedFieldComponent::SeedFieldComponent(const juce::String& name, const juce::String& initialText)
    : juce::Label(name, initialText)
{
    // Edits on a single click; losing the focus keeps what was typed, as Return does.
    setEditable(true, false, false);
}

SeedFieldComponent::~SeedFieldComponent() = default;

std::optional<std::int64_t> SeedFieldComponent::parseKey(const juce::String& text)
{
    const auto digits = text.trim();
    if (digits.isEmpty() || digits.length() > 16 || !digits.containsOnly("0123456789abcdefABCDEF"))
        return std::nullopt;

    std::uint64_t key = 0;
    // Each digit shifts the key left by four bits: "1A" gives 1, then 0x1A = 26. The 16-digit cap
    // keeps the shifts within 64 bits.
    for (const auto character : digits)
        key = (key << 4) | static_cast<std::uint64_t>(juce::CharacterFunctions::getHexDigitValue(character));
    return static_cast<std::int64_t>(key);
}

void SeedFieldComponent::mouseDown(const juce::MouseEvent& event)
{
    // A right-click never reaches Label::mouseDown, so it opens the menu without starting an edit.
    if (event.mods.isPopupMenu())
    {
        if (onContextMenu)
            onContextMenu();
        return;
    }
    juce::Label::mouseDown(event);
}

void SeedFieldComponent::textWasEdited()
{
    if (onTextEdited)
        onTextEdited(getText());
}
} // namespace noteweft
