// The header's presets: the menu loads a factory preset and the controls follow, the name
// shows and is marked on a change, and preset files are saved and loaded with a one-line
// error for a file that cannot be used.
#include "EditorTestSupport.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Presets.h"

namespace noteweft
{

namespace
{
class PresetMenu : public EditorFixture
{
protected:
    int itemOf(const juce::String& presetName) const
    {
        return HeaderComponent::firstFactoryPresetItemId + FactoryPresets::names().indexOf(presetName);
    }

    // Every editor test has a temporary home of its own (the fixture's).
    const juce::File& folder = userFolder.home;
};
} // namespace

TEST_F(PresetMenu, ChoosingAFactoryPresetSetsTheControlsAndShowsItsName)
{
    auto& header = editor->header;
    EXPECT_EQ(header.presetLabel.getText(), "") << "a fresh instance has no preset";

    header.menuClosed(itemOf("Down in Sixteenths"));
    EXPECT_TRUE(header.menuButton.isEnabled());
    EXPECT_EQ(header.presetLabel.getText(), "Down in Sixteenths");
    EXPECT_EQ(header.errorLabel.getText(), "");

    auto& panel = editor->algorithmPanel;
    EXPECT_TRUE(
        pumpUntil([&] { return panel.linearOptions.isVisible() && !panel.randomOptions.isVisible(); }));
    EXPECT_TRUE(pumpUntil([&] { return panel.linearOptions.downButton.getToggleState(); }));
    EXPECT_EQ(settings().speed->getCurrentChoiceName(), "1/16");

    // Moving a control marks the name; putting it back clears the mark.
    auto& gate = editor->mainPanel.gateRow.slider;
    const auto before = gate.getValue();
    gate.setValue(150.0, juce::sendNotificationSync);
    EXPECT_TRUE(pumpUntil([&] { return header.presetLabel.getText() == "Down in Sixteenths *"; }));
    gate.setValue(before, juce::sendNotificationSync);
    EXPECT_TRUE(pumpUntil([&] { return header.presetLabel.getText() == "Down in Sixteenths"; }));

    // Init gives the defaults back and keeps the key.
    const auto key = settings().randomParameters.key.load();
    EXPECT_EQ(key, 0x51a7e0002) << "the preset brought its own key";
    header.menuClosed(itemOf("Init"));
    EXPECT_TRUE(pumpUntil([&] { return panel.randomOptions.isVisible(); }));
    EXPECT_EQ(settings().speed->getCurrentChoiceName(), "1/8");
    EXPECT_EQ(header.presetLabel.getText(), "Init");
    EXPECT_EQ(settings().randomParameters.key.load(), key) << "Init keeps the key";
}

TEST_F(PresetMenu, SavedPresetLoadsBackAndABadFileIsReportedInOneLine)
{
    auto& header = editor->header;
    header.menuClosed(itemOf("Swung Sixteenths"));
    setParameter(*settings().gate, 70.0f);
    header.savePresetFile(Presets::userFolder().getChildFile("Lazy Swing"));
    const auto file = Presets::userFolder().getChildFile("Lazy Swing.noteweft");
    ASSERT_TRUE(file.existsAsFile()) << header.errorLabel.getText();
    EXPECT_EQ(header.presetLabel.getText(), "Lazy Swing");

    header.menuClosed(itemOf("Init"));
    const auto foreign = folder.getChildFile("page.noteweft");
    ASSERT_TRUE(foreign.replaceWithText("<html><body/></html>"));
    header.loadPresetFile(foreign);
    EXPECT_EQ(header.errorLabel.getText(), "It is not a Noteweft preset (its root is <html>)");
    EXPECT_EQ(header.errorLabel.getTooltip(),
              "page.noteweft: it is not a Noteweft preset (its root is <html>)");
    EXPECT_EQ(header.presetLabel.getText(), "Init") << "nothing changed";
    EXPECT_FLOAT_EQ(settings().gate->get(), 100.0f);

    header.loadPresetFile(file);
    EXPECT_EQ(header.errorLabel.getText(), "") << "a good load clears the error";
    EXPECT_EQ(header.presetLabel.getText(), "Lazy Swing");
    EXPECT_FLOAT_EQ(settings().gate->get(), 70.0f);
    EXPECT_TRUE(pumpUntil([&] { return editor->mainPanel.gateRow.slider.getValue() == 70.0; }));
    EXPECT_FLOAT_EQ(settings().swing->get(), 66.0f);
}

TEST_F(EditorOnDesktop, PresetSaveAndLoadOpenAFileChooserWithoutBlocking)
{
    auto& header = editor->header;
    header.menuClosed(HeaderComponent::loadPresetItemId);
    // The call returned: the chooser is open, asynchronously, and the menu is usable again.
    EXPECT_NE(header.fileChooser, nullptr);
    EXPECT_TRUE(header.menuButton.isEnabled());
    header.fileChooser.reset();
    pumpMessages(100);
}

// The name typed is completed before the check for an existing preset, so replacing one
// always asks; a name that leads out of the folder is refused, and a save that fails says so
// in the header.
TEST_F(PresetMenu, SavingByNameStaysInTheFolderAndSaysWhyASaveFailed)
{
    auto& header = editor->header;
    const auto presets = Presets::userFolder();
    header.savePresetAs(presets, "Mine");
    EXPECT_TRUE(presets.getChildFile("Mine.noteweft").existsAsFile()) << header.errorLabel.getText();
    EXPECT_EQ(header.presetLabel.getText(), "Mine");

    for (const auto* typed : {"../Escaped", "sub/Escaped", "/tmp/Escaped"})
    {
        header.savePresetAs(presets, typed);
        EXPECT_TRUE(header.errorLabel.getText().contains("is not a preset's name")) << typed;
    }
    EXPECT_FALSE(presets.getParentDirectory().getChildFile("Escaped.noteweft").exists());
    EXPECT_FALSE(presets.getChildFile("sub").exists());

    ASSERT_TRUE(presets.getChildFile("Taken.noteweft").createDirectory());
    header.savePresetFile(presets.getChildFile("Taken.noteweft"));
    EXPECT_EQ(header.errorLabel.getText(), "Not saved, it is a folder");
    EXPECT_EQ(header.presetLabel.getText(), "Mine") << "the name stays";
}

TEST_F(EditorOnDesktop, ReplacingAPresetAlwaysAsksFirst)
{
    auto& header = editor->header;
    const auto mine = Presets::userFolder().getChildFile("Mine.noteweft");
    ASSERT_TRUE(mine.getParentDirectory().createDirectory());
    ASSERT_TRUE(mine.replaceWithText("the old preset"));
    const auto answer = [](int button)
    {
        auto* question = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        EXPECT_NE(question, nullptr) << "no question was asked";
        if (question != nullptr)
            question->exitModalState(button);
        pumpMessages(100);
    };

    // Through the dialog: the name without its extension names the existing preset.
    header.menuClosed(HeaderComponent::savePresetItemId);
    ASSERT_NE(header.saveDialog, nullptr);
    EXPECT_TRUE(header.saveDialog->isOnDesktop()) << "a window of its own, not inside the header";
    header.saveBrowser->setFileName("Mine");
    header.saveDialog->exitModalState(1);
    pumpMessages(100);
    EXPECT_EQ(header.saveDialog, nullptr);
    answer(0); // Cancel
    EXPECT_EQ(mine.loadFileAsString(), "the old preset");

    header.savePresetAs(mine.getParentDirectory(), "Mine.noteweft");
    answer(1); // Replace
    EXPECT_TRUE(mine.loadFileAsString().contains("<Vorda-Preset"));
    EXPECT_EQ(header.presetLabel.getText(), "Mine");
}
} // namespace noteweft
