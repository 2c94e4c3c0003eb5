#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace noteweft
{

/** The field that shows the random key in hexadecimal and takes a new one: a click (or
    Tab) opens it for typing or pasting, and a right-click asks its owner for a menu.

    It only reports: the owner decides what typed text means and what the menu holds. */
class SeedFieldComponent : public juce::Label
{
public:
    SeedFieldComponent(const juce::String& name, const juce::String& initialText);
    ~SeedFieldComponent() override;

    /** Called with the text the user committed (Return, or focus moving away). */
    std::function<void(const juce::String&)> onTextEdited;
    /** Called on a right-click (or any click that asks for a context menu). */
    std::function<void()> onContextMenu;

    /** The key that text names: 1 to 16 hexadecimal digits, either case, with any blanks
        around them (as pasted text often has) and nothing else. The digits are the key's
        unsigned 64-bit form, so 16 digits may name a negative key. */
    static std::optional<std::int64_t> parseKey(const juce::String& text);

    void mouseDown(const juce::MouseEvent& event) override;

private:
    void textWasEdited() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SeedFieldComponent)
};
} // namespace noteweft
