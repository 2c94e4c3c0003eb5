// The header's presets: the menu loads a factory preset and the controls follow, the name
// shows and is marked on a change, and preset files are saved and loaded with a one-line
// error for a file that cannot be used.
#include "EditorTestSupport.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Presets.h"
#include "plugin/StateDocument.h"

#include <sys/stat.h>

namespace noteweft
{

namespace
{
class PresetMenu : public EditorFixture
{
protected:
    // The menu item id of a factory preset is the first factory id plus the name's position in the
    // factory list. A name not in the list gives indexOf −1, one below the first id.
    int itemOf(const juce::String& presetName) const
    {
        return HeaderComponent::firstFactoryPresetItemId + FactoryPresets::names().indexOf(presetName);
    }

    /** Saves the settings as a preset file, the way the menu's "Save Preset…" does. */
    bool save(const juce::File& file)
    {
        juce::String error;
        // withFileExtension puts the preset extension on the file, so a bare name and one already
        // ending in the extension save to the same file. The error text is dropped and only
        // success is returned.
        return Presets::saveFile(settings(), file.withFileExtension(Presets::fileExtension), error);
    }

    // Every editor test has a temporary home of its own (the fixture's).
    const juce::File& folder = userFolder.home;
};
} // namespace

TEST_F(PresetMenu, ChoosingAFactoryPresetSetsTheControlsAndShowsItsName)
{
    auto& header = editor->header;
    EXPECT_EQ(header.presetLabel.getText(), "") << "a fresh instance has no preset";

    // menuClosed is called with an item id, as a finished menu would report it, so no real popup
    // is shown.
    header.menuClosed(itemOf("Down in Sixteenths"));
    EXPECT_TRUE(header.menuButton.isEnabled());
    EXPECT_EQ(header.presetLabel.getText(), "Down in Sixteenths");
    EXPECT_EQ(header.errorLabel.getText(), "");

    auto& panel = editor->algorithmPanel;
    // The preset's algorithm reaches the panel through the parameters, so the visibility of the
    // options and the down button are polled.
    EXPECT_TRUE(
        pumpUntil([&] { return panel.linearOptions.isVisible() && !panel.randomOptions.isVisible(); }));
    EXPECT_TRUE(pumpUntil([&] { return panel.linearOptions.downButton.getToggleState(); }));
    EXPECT_EQ(settings().speed->getCurrentChoiceName(), "1/16");

    // Moving a control marks the name; putting it back clears the mark.
    auto& gate = editor->mainPanel.gateRow.slider;
    const auto before = gate.getValue();
    // The mark appears only after the parameter change has come back to the header, hence the
    // polling.
    gate.setValue(150.0, juce::sendNotificationSync);
    EXPECT_TRUE(pumpUntil([&] { return header.presetLabel.getText() == "Down in Sixteenths *"; }));
    gate.setValue(before, juce::sendNotificationSync);
    EXPECT_TRUE(pumpUntil([&] { return header.presetLabel.getText() == "Down in Sixteenths"; }));

    // Init gives the defaults back and keeps the key.
    const auto key = settings().randomParameters.key.load();
    // The key is only compared by value here, to show that the later Init load leaves it as it
    // was.
    EXPECT_EQ(key, 0x51a7e0002) << "the preset brought its own key";
    header.menuClosed(itemOf("Init"));
    EXPECT_TRUE(pumpUntil([&] { return panel.randomOptions.isVisible(); }));
    EXPECT_EQ(settings().speed->getCurrentChoiceName(), "1/8");
    EXPECT_EQ(header.presetLabel.getText(), "Init");
    EXPECT_EQ(settings().randomParameters.key.load(), key) << "Init keeps the key";
}

TEST_F(PresetMenu, SavedPresetLoadsBackAndABadFileIsReportedInPlainWords)
{
    auto& header = editor->header;
    header.menuClosed(itemOf("Swung Sixteenths"));
    setParameter(*settings().gate, 70.0f);
    // The path has no extension; the file checked next carries one, so saving must have added it.
    header.savePresetFile(Presets::userFolder().getChildFile("Lazy Swing"));
    const auto file = Presets::userFolder().getChildFile("Lazy Swing.noteweft");
    ASSERT_TRUE(file.existsAsFile()) << header.errorLabel.getText();
    EXPECT_EQ(header.presetLabel.getText(), "Lazy Swing");

    header.menuClosed(itemOf("Init"));
    const auto foreign = folder.getChildFile("page.noteweft");
    ASSERT_TRUE(foreign.replaceWithText("<html><body/></html>"));
    header.loadPresetFile(foreign);
    // The short line goes in the label. The technical reason, here the root element's name, goes
    // in its tooltip.
    EXPECT_EQ(header.errorLabel.getText(), "page.noteweft could not be loaded: it is not a Noteweft preset.");
    EXPECT_EQ(header.errorLabel.getTooltip(),
              "page.noteweft: it is not a Noteweft preset (its root is <html>)");
    // A failed load changes nothing: the name and the values from Init stay, so the gate is still
    // at its default of 100.
    EXPECT_EQ(header.presetLabel.getText(), "Init") << "nothing changed";
    EXPECT_FLOAT_EQ(settings().gate->get(), 100.0f);

    header.loadPresetFile(file);
    EXPECT_EQ(header.errorLabel.getText(), "") << "a good load clears the error";
    EXPECT_EQ(header.presetLabel.getText(), "Lazy Swing");
    EXPECT_FLOAT_EQ(settings().gate->get(), 70.0f);
    EXPECT_TRUE(pumpUntil([&] { return editor->mainPanel.gateRow.slider.getValue() == 70.0; }));
    // Swing 66 was never set by the test. It came from the factory preset the saved one started
    // from, so the save stored the whole state and not only the gate change.
    EXPECT_FLOAT_EQ(settings().swing->get(), 66.0f);
}

TEST_F(PresetMenu, EveryKindOfBadFileIsNamedWithItsReasonInPlainWords)
{
    auto& header = editor->header;
    const auto valid = [this] { return StateDocument::create(settings()); };
    // Each case starts from a fresh, valid state document and applies one change, so it fails for
    // just the reason it names.
    const auto document = [&](const std::function<void(juce::XmlElement&)>& change)
    {
        auto xml = valid();
        change(*xml);
        return xml->toString();
    };
    const std::pair<const char*, juce::String> cases[] = {
        {"Mine.noteweft could not be loaded: it is not a Noteweft preset.", "not XML at all <"},
        {"Old.noteweft could not be loaded: it was saved by another version of Noteweft.",
         document([](juce::XmlElement& xml) { xml.setAttribute("version", 7); })},
        {"Broken.noteweft could not be loaded: it is damaged.",
         document([](juce::XmlElement& xml)
                  { xml.getChildByName("Pattern")->setAttribute("steps", "not a pattern"); })},
    };
    for (const auto& [message, content] : cases)
    {
        SCOPED_TRACE(message);
        // The first word of each message is the file's name, so each message also fixes which file
        // it was written to.
        const auto file = folder.getChildFile(juce::String(message).upToFirstOccurrenceOf(" ", false, false));
        ASSERT_TRUE(file.replaceWithText(content));
        header.loadPresetFile(file);
        EXPECT_EQ(header.errorLabel.getText(), message);
        EXPECT_TRUE(header.errorLabel.getTooltip().startsWith(file.getFileName() + ": "))
            << "the technical reason";
    }
    // A file that was never created gives its own reason, separate from a file that cannot be
    // read.
    header.loadPresetFile(folder.getChildFile("Gone.noteweft"));
    EXPECT_EQ(header.errorLabel.getText(),
              "Gone.noteweft could not be loaded: the file is not there any more.");
    // The folder itself gives the unreadable message. Only the ending is checked, as the full
    // path's name comes first.
    header.loadPresetFile(folder);
    EXPECT_TRUE(header.errorLabel.getText().endsWith("could not be loaded: the file cannot be read."));

    // The line is readable: body-sized, light on the header's dark blue.
    EXPECT_GE(header.errorLabel.getFont().getHeight(), 13.0f);
    // The error colour must reach at least 4.5 : 1 against the header's background, the usual
    // threshold for body text.
    EXPECT_GE(contrastRatio(header.errorLabel.findColour(juce::Label::textColourId),
                            juce::Colour(HeaderComponent::backgroundColour)),
              4.5);
}

TEST_F(PresetMenu, ListsTheUserPresetsBelowTheFactoryOnesAndStepsThroughBoth)
{
    auto& header = editor->header;
    const auto presets = Presets::userFolder();
    // Names with slashes save into sub-folders. The a/b preset is two folders deep, like the
    // Deeper one, and the a/b/c preset is three deep.
    for (const auto* name :
         {"Zeta", "alpha", "Bass/Low", "Bass/Deep/Deeper", "a/b/Two Down", "a/b/c/Too Deep"})
        ASSERT_TRUE(save(presets.getChildFile(name))) << name;
    // What the scan leaves out: other files, hidden ones, links, and what is not a file.
    ASSERT_TRUE(presets.getChildFile("notes.txt").replaceWithText("x"));
    ASSERT_TRUE(presets.getChildFile(".Hidden.noteweft").replaceWithText("x"));
    ASSERT_TRUE(presets.getChildFile("Zeta.noteweft")
                    .createSymbolicLink(presets.getChildFile("Link.noteweft"), true));
    // The named pipe carries the preset extension but is not a regular file. The scan must leave
    // it out, as opening a pipe for reading can wait for a writer.
    ASSERT_EQ(::mkfifo(presets.getChildFile("Pipe.noteweft").getFullPathName().toRawUTF8(), 0600), 0);
    // A name that is not a preset, with a control character and a direction override.
    ASSERT_TRUE(presets.getChildFile(juce::String::fromUTF8("Odd\x01\xe2\x80\xaeName.noteweft"))
                    .replaceWithText("x"));

    const auto menu = header.presetsMenu();
    juce::StringArray top;
    juce::StringArray bass;
    // Only the top level is iterated here. The Bass sub-menu is walked recursively (second
    // argument true), so its folder entry Deep and Deep's preset both appear.
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
    {
        auto& entry = item.getItem();
        if (entry.isSeparator)
            continue;
        top.add(entry.text);
        if (entry.text == "Bass")
            for (juce::PopupMenu::MenuItemIterator inner(*entry.subMenu, true); inner.next();)
                bass.add(inner.getItem().text);
    }
    const auto& factory = FactoryPresets::names();
    for (int i = 0; i < factory.size(); ++i)
        EXPECT_EQ(top[i], factory[i]);
    juce::StringArray user;
    for (int i = factory.size(); i < top.size(); ++i)
        user.add(top[i]);
    // Files come before folders and are sorted without regard to case, so alpha precedes Zeta. The
    // odd name shows with its control and override characters removed. The a folder is listed; the
    // preset three folders deep is not reached when stepping below.
    EXPECT_EQ(
        user.joinIntoString("|"),
        juce::String::fromUTF8("alpha|OddName|Zeta|a|Bass|Save Preset\xe2\x80\xa6|Load Preset\xe2\x80\xa6"));
    EXPECT_EQ(bass.joinIntoString("|"), "Low|Deep|Deeper") << "sub-folders as sub-menus";

    // Previous and next: through the factory presets, then the user presets, round again.
    const auto name = [this] { return settings().presetName.toString(); };
    header.menuClosed(itemOf(factory[factory.size() - 1]));
    click(header.nextPresetButton);
    EXPECT_EQ(name(), "alpha");
    // The odd file holds only x, so loading it fails. The step still counts, and the name stays
    // alpha.
    click(header.nextPresetButton);
    EXPECT_TRUE(header.errorLabel.getText().endsWith("could not be loaded: it is not a Noteweft preset."))
        << "a bad file takes its turn, and changes nothing";
    EXPECT_EQ(name(), "alpha");
    click(header.nextPresetButton);
    EXPECT_EQ(name(), "Zeta");
    EXPECT_EQ(header.errorLabel.getText(), "");
    click(header.nextPresetButton);
    EXPECT_EQ(name(), "Two Down");
    // Four steps back from the a/b preset run through Zeta, the odd file, alpha and then the last
    // factory preset.
    for (int i = 0; i < 4; ++i)
        click(header.previousPresetButton);
    EXPECT_EQ(name(), factory[factory.size() - 1]);

    header.menuClosed(itemOf(factory[0]));
    click(header.previousPresetButton);
    // Stepping back from the first factory preset wraps round to the last user preset in the
    // listing order.
    EXPECT_EQ(name(), "Deeper") << "the last of all";
    click(header.nextPresetButton);
    EXPECT_EQ(name(), factory[0]);

    // A user preset chosen from the menu is where the next step starts.
    header.presetsMenu();
    // Offset 3 is the fourth user entry in the listing order: alpha, the odd file, Zeta, then the
    // a/b preset.
    header.menuClosed(HeaderComponent::firstUserPresetItemId + 3);
    EXPECT_EQ(name(), "Two Down");
    click(header.nextPresetButton);
    EXPECT_EQ(name(), "Low");
}

TEST_F(PresetMenu, ALongNameLosesItsMiddleAndItsTooltipHasItWhole)
{
    auto& header = editor->header;
    const juce::String name =
        "A very long preset name for the arpeggio of the slow middle section of the song, take 12";
    // The name already ends in the extension, which withFileExtension leaves as it is.
    ASSERT_TRUE(save(Presets::userFolder().getChildFile(name + ".noteweft")));
    header.showPresetName();
    const auto shown = header.presetLabel.getText();
    EXPECT_TRUE(shown.startsWith("A very long")) << shown;
    EXPECT_TRUE(shown.endsWith("take 12")) << shown;
    // 0x2026 is the horizontal ellipsis that stands in for the cut middle.
    EXPECT_TRUE(shown.containsChar(0x2026));
    EXPECT_LE(header.presetLabel.getFont().getStringWidthFloat(shown), float(header.presetLabel.getWidth()));
    // The tooltip starts with the whole name followed by a newline, so further lines may follow
    // it.
    EXPECT_TRUE(header.presetLabel.getTooltip().startsWith(name + "\n"));

    ASSERT_TRUE(save(Presets::userFolder().getChildFile("Short.noteweft")));
    header.showPresetName();
    EXPECT_EQ(header.presetLabel.getText(), "Short");
    EXPECT_TRUE(header.presetLabel.getTooltip().startsWith("Short\n"));
}

TEST_F(EditorOnDesktop, PresetSaveAndLoadOpenAFileChooserWithoutBlocking)
{
    auto& header = editor->header;
    header.menuClosed(HeaderComponent::loadPresetItemId);
    // The call returned: the chooser is open, asynchronously, and the menu is usable again.
    EXPECT_TRUE(header.fileChooser != nullptr || header.presetFileDialog != nullptr);
    EXPECT_TRUE(header.menuButton.isEnabled());
    // Both choosers are released by hand so none outlives the test, and pumping lets any pending
    // asynchronous callbacks run.
    header.fileChooser.reset();
    header.presetFileDialog.reset();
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

    // A parent reference, a sub-folder and an absolute path are each refused; the checks after the
    // loop confirm that nothing was written outside the folder.
    for (const auto* typed : {"../Escaped", "sub/Escaped", "/tmp/Escaped"})
    {
        header.savePresetAs(presets, typed);
        EXPECT_TRUE(header.errorLabel.getText().contains("is not a preset's name")) << typed;
    }
    EXPECT_FALSE(presets.getParentDirectory().getChildFile("Escaped.noteweft").exists());
    EXPECT_FALSE(presets.getChildFile("sub").exists());

    ASSERT_TRUE(presets.getChildFile("Taken.noteweft").createDirectory());
    header.savePresetFile(presets.getChildFile("Taken.noteweft"));
    // A folder that already has the preset's file name cannot be overwritten; the header says why,
    // and the shown name stays as it was.
    EXPECT_EQ(header.errorLabel.getText(), "Not saved, it is a folder");
    EXPECT_EQ(header.presetLabel.getText(), "Mine") << "the name stays";
}

TEST_F(EditorOnDesktop, ReplacingAPresetAlwaysAsksFirst)
{
    auto& header = editor->header;
    const auto mine = Presets::userFolder().getChildFile("Mine.noteweft");
    ASSERT_TRUE(mine.getParentDirectory().createDirectory());
    ASSERT_TRUE(mine.replaceWithText("the old preset"));
    // Ends whichever alert window is modal with the given button result, then runs the loop so the
    // save's callback receives it. A missing question fails the check but does not stop the test.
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
    ASSERT_NE(header.presetFileDialog, nullptr);
    auto& dialog = header.presetFileDialog->window();
    EXPECT_TRUE(dialog.isOnDesktop()) << "a window of its own, not inside the header";
    header.presetFileDialog->fileBrowser().setFileName("Mine");
    // Ending the dialog's modal state with 1 confirms the typed name, which leads to the replace
    // question.
    dialog.exitModalState(1);
    pumpMessages(100);
    answer(0); // Cancel
    // Cancel must leave the old file's text untouched.
    EXPECT_EQ(mine.loadFileAsString(), "the old preset");

    // The name typed with its extension names the same file and must also ask first.
    header.savePresetAs(mine.getParentDirectory(), "Mine.noteweft");
    answer(1); // Replace
    EXPECT_TRUE(mine.loadFileAsString().contains("<Vorda-Preset"));
    EXPECT_EQ(header.presetLabel.getText(), "Mine");
}

TEST_F(EditorOnDesktop, TheEditorsOwnFileChooserFollowsTheZoomAndItsColumnsRead)
{
    showEditorWindow();
    editor->setZoom(200);
    const auto dialog = PresetFileDialog::launch("Load Preset", userFolder.home, "*.noteweft",
                                                 juce::FileBrowserComponent::openMode |
                                                     juce::FileBrowserComponent::canSelectFiles,
                                                 editor->header, {});
    EXPECT_TRUE(dialog->window().isShowing());
    // At 200 % zoom the dialog's scale is twice the editor's own desktop scale.
    EXPECT_NEAR(dialog->window().getDesktopScaleFactor(), 2.0f * editor->getDesktopScaleFactor(), 0.01f);
}

TEST(PresetFileDialogRows, TheSizeAndDateColumnsReadAsWellAsTheName)
{
    // A row as the list draws it, wide enough for the columns, on the list's background.
    PresetFileDialog::ReadableLookAndFeel lookAndFeel;
    juce::TimeSliceThread thread("file list");
    juce::DirectoryContentsList contents(nullptr, thread);
    juce::FileListComponent list(contents);
    list.setLookAndFeel(&lookAndFeel);
    constexpr int width = 600;
    constexpr int height = 24;
    const auto background = list.findColour(juce::ListBox::backgroundColourId);
    // The image is created cleared, then filled with the list's background, so every pixel not
    // drawn by the row is the background colour.
    juce::Image row(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(row);
        g.fillAll(background);
        lookAndFeel.drawFileBrowserRow(g, width, height, juce::File(), "Mine.noteweft", nullptr, "1.2 KB",
                                       "12/12/2026 10:00", false, false, 0, list);
    }
    // The list is detached from the look-and-feel before either goes out of scope, so the list
    // never holds a pointer to a destroyed look-and-feel.
    list.setLookAndFeel(nullptr);

    // The strongest pixel of each column's text against the background.
    const auto contrastIn = [&](int left, int right)
    {
        // Starting at 1, the ratio of a colour to itself, means a column with no text drawn in it
        // fails the 4.5 check.
        double best = 1.0;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                best = std::max(best, contrastRatio(row.getPixelAt(x, y), background));
        return best;
    };
    // The columns are taken as 70 %, 10 % and 20 % of the 600-pixel row: 0 to 420 for the name,
    // 420 to 480 for the size and 480 to 600 for the date.
    const double name = contrastIn(0, width * 7 / 10);
    EXPECT_GE(contrastIn(width * 7 / 10, width * 8 / 10), 4.5) << "size";
    EXPECT_GE(contrastIn(width * 8 / 10, width), 4.5) << "date";
    EXPECT_GE(name, 4.5);
}
} // namespace noteweft
