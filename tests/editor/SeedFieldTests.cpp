#include "EditorTestSupport.h"

#include <cstdint>
#include <limits>

namespace noteweft
{

namespace
{
constexpr std::int64_t startKey = 0x5eedc0de2024;

enum class Entry
{
    typed,  // the field's text replaced, then Return
    pasted, // inserted over the selected text, as a paste does, then the focus moves away
};
} // namespace

class SeedField : public EditorFixture
{
protected:
    void SetUp() override
    {
        settings().randomParameters.key.getValue() = static_cast<juce::int64>(startKey);
        EditorFixture::SetUp();
    }

    RandomAlgoOptionsComponent& options() { return editor->algorithmPanel.randomOptions; }
    std::int64_t key() { return settings().randomParameters.key.load(); }

    /** Opens the field as a click does, enters the text and commits it. */
    void enter(const juce::String& text, Entry how)
    {
        auto& field = options().keyLabel;
        field.showEditor();
        auto* typing = field.getCurrentTextEditor();
        ASSERT_NE(typing, nullptr);
        if (how == Entry::typed)
        {
            typing->setText(text, true);
            typing->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
        else
        {
            // The field opens with its text selected, so a paste replaces it.
            typing->insertTextAtCaret(text);
            field.hideEditor(false);
        }
        // Return reaches the field through the message loop.
        ASSERT_TRUE(pumpUntil([&] { return field.getCurrentTextEditor() == nullptr; }));
        pumpMessages();
    }
};

TEST_F(SeedField, TypedOrPastedHexadecimalDigitsSetTheKeyAndAnythingElseKeepsIt)
{
    struct Case
    {
        const char* text;
        std::int64_t keyAfter;
    };
    const Case cases[] = {
        {"ff", 0xff},
        {"C0FFEE", 0xc0ffee},
        {"0", 0},
        {"000000000000000000", startKey}, // 18 digits, even if they are zeros
        {"ffffffffffffffff", -1},
        {"8000000000000000", std::numeric_limits<std::int64_t>::min()},
        {"7fffffffffffffff", std::numeric_limits<std::int64_t>::max()},
        {"  00ab \n", 0xab},             // blanks around the digits, as pasted text has
        {"10000000000000000", startKey}, // 17 digits
        {"", startKey},
        {"   ", startKey},
        {"xyz", startKey},
        {"0x1f", startKey},
        {"-1", startKey},
        {"12 34", startKey},
        {"ff.0", startKey},
        {"\xc2\xbd", startKey}, // a character outside ASCII
    };

    for (const auto how : {Entry::typed, Entry::pasted})
        for (const auto& c : cases)
        {
            const auto text = juce::String::fromUTF8(c.text);
            SCOPED_TRACE((how == Entry::typed ? "typed '" : "pasted '") + text + "'");
            settings().randomParameters.key.getValue() = static_cast<juce::int64>(startKey);
            pumpMessages();

            enter(text, how);
            EXPECT_EQ(key(), c.keyAfter);
            // The field shows the key in its usual form again, whatever was entered.
            EXPECT_EQ(options().keyLabel.getText(), RandomAlgoOptionsComponent::formatKey(c.keyAfter));
        }
}

TEST_F(SeedField, EscapeDiscardsWhatWasTyped)
{
    auto& field = options().keyLabel;
    field.showEditor();
    auto* typing = field.getCurrentTextEditor();
    ASSERT_NE(typing, nullptr);
    // Without a display the field never has the keyboard focus, and the framework commits
    // the text of any change message at once; typed with the focus, the text waits for
    // Return or Escape.
    typing->setText("abc", false);
    typing->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&] { return field.getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ(key(), startKey);
    EXPECT_EQ(field.getText(), RandomAlgoOptionsComponent::formatKey(startKey));
}

TEST_F(SeedField, MenuGoesBackToTheSeedBeforeNewSeedAndForthAgain)
{
    auto& panel = options();
    const auto previousItem = [&]
    {
        const auto menu = panel.createSeedMenu();
        for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
            if (item.getItem().itemID == RandomAlgoOptionsComponent::previousSeedItem)
                return item.getItem();
        return juce::PopupMenu::Item();
    };

    // Nothing to go back to yet.
    EXPECT_EQ(previousItem().itemID, RandomAlgoOptionsComponent::previousSeedItem);
    EXPECT_FALSE(previousItem().isEnabled);
    panel.seedMenuItemChosen(RandomAlgoOptionsComponent::previousSeedItem);
    EXPECT_EQ(key(), startKey);

    click(panel.newSeedButton);
    const auto newKey = key();
    ASSERT_NE(newKey, startKey);
    EXPECT_TRUE(previousItem().isEnabled);
    EXPECT_TRUE(previousItem().text.contains(RandomAlgoOptionsComponent::formatKey(startKey)));

    panel.seedMenuItemChosen(RandomAlgoOptionsComponent::previousSeedItem);
    EXPECT_EQ(key(), startKey);
    EXPECT_TRUE(pumpUntil(
        [&] { return panel.keyLabel.getText() == RandomAlgoOptionsComponent::formatKey(startKey); }));

    // And forth: the seed it replaced is now the previous one.
    EXPECT_TRUE(previousItem().text.contains(RandomAlgoOptionsComponent::formatKey(newKey)));
    panel.seedMenuItemChosen(RandomAlgoOptionsComponent::previousSeedItem);
    EXPECT_EQ(key(), newKey);

    // A typed key can be taken back as well; text that names no key changes nothing.
    enter("abc", Entry::typed);
    enter("not a key", Entry::typed);
    panel.seedMenuItemChosen(RandomAlgoOptionsComponent::previousSeedItem);
    EXPECT_EQ(key(), newKey);

    // A dismissed menu does nothing.
    panel.seedMenuItemChosen(0);
    EXPECT_EQ(key(), newKey);
}

TEST_F(EditorOnDesktop, SeedMenuCopiesAndPastesThroughTheClipboard)
{
    settings().randomParameters.key.getValue() = static_cast<juce::int64>(startKey);
    pumpMessages();
    auto& panel = editor->algorithmPanel.randomOptions;

    panel.seedMenuItemChosen(RandomAlgoOptionsComponent::copySeedItem);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "5eedc0de2024");

    const std::pair<const char*, std::int64_t> pastes[] = {{"DEADBEEF\n", 0xdeadbeef},
                                                           {"no key", 0xdeadbeef}};
    for (const auto& [clipboard, expected] : pastes)
    {
        SCOPED_TRACE(clipboard);
        juce::SystemClipboard::copyTextToClipboard(clipboard);
        panel.seedMenuItemChosen(RandomAlgoOptionsComponent::pasteSeedItem);
        EXPECT_EQ(settings().randomParameters.key.load(), expected);
    }
    panel.seedMenuItemChosen(RandomAlgoOptionsComponent::previousSeedItem);
    EXPECT_EQ(settings().randomParameters.key.load(), startKey);
}

TEST_F(EditorOnDesktop, RightClickOnTheSeedOpensItsMenuAndNotTheTextField)
{
    showEditorWindow();
    auto& field = editor->algorithmPanel.randomOptions.keyLabel;
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    field.mouseDown(mouseEventAt(field, {5.0f, 5.0f}, right));
    static_cast<juce::Component&>(field).mouseUp(mouseEventAt(field, {5.0f, 5.0f}, right));

    EXPECT_TRUE(
        pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));
    EXPECT_EQ(field.getCurrentTextEditor(), nullptr);
}
} // namespace noteweft
