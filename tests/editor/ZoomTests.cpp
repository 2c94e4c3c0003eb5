// The zoom: every size the menu offers scales the whole editor, and the one chosen is kept
// for the editors opened later; a settings file that cannot be used changes nothing.

#include "EditorTestSupport.h"
#include "gui/EditorZoom.h"
#include "plugin/UserSettings.h"

namespace noteweft
{

using Zoom = EditorFixture;

TEST_F(Zoom, EveryOfferedZoomScalesTheWholeEditor)
{
    EXPECT_EQ(editor->getZoom(), 100) << "nothing kept yet";
    // The sizes: 100 % fits a 1366 x 768 screen with a window's title bar and a desktop panel
    // to spare; 75 and 90 % are for smaller screens still.
    const std::pair<int, juce::Rectangle<int>> sizes[] = {
        {75, {930, 360}},   {90, {1116, 432}},  {100, {1240, 480}},
        {125, {1550, 600}}, {150, {1860, 720}}, {200, {2480, 960}},
    };
    ASSERT_EQ(std::size(sizes), EditorZoom::percentages.size());
    for (const auto& [percent, size] : sizes)
    {
        SCOPED_TRACE(percent);
        editor->setZoom(percent);
        const float scale = float(percent) / 100.0f;
        EXPECT_EQ(editor->getZoom(), percent);
        EXPECT_EQ(editor->getLocalBounds(), size);

        // Each panel keeps its place, scaled; the content still fills the window.
        const std::pair<juce::Component*, juce::Rectangle<float>> panels[] = {
            {&editor->header, {0, 0, 1240, 50}},
            {&editor->mainPanel, {5, 50, 610, 420}},
            {&editor->liveStrip, {625, 345, 610, float(PluginEditor::liveStripHeight)}},
        };
        for (const auto& [panel, standardArea] : panels)
            EXPECT_EQ(editor->getLocalArea(panel, panel->getLocalBounds().toFloat()), standardArea * scale);

        // The picture: the header's colour reaches the right edge down to its scaled bottom.
        const auto picture = snapshotOf(*editor);
        const juce::Colour headerColour(HeaderComponent::backgroundColour);
        const int right = editor->getWidth() - 2;
        EXPECT_EQ(picture.getPixelAt(right, juce::roundToInt(48.0f * scale)), headerColour);
        EXPECT_NE(picture.getPixelAt(right, juce::roundToInt(52.0f * scale)), headerColour);
    }
}

TEST_F(Zoom, AZoomChosenFromTheMenuIsKeptForTheEditorsOpenedLater)
{
    editor->header.menuClosed(HeaderComponent::firstZoomItemId + 150);
    EXPECT_TRUE(editor->header.menuButton.isEnabled());
    EXPECT_EQ(editor->getZoom(), 150);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1860, 720));
    EXPECT_TRUE(userFolder.home.getChildFile("config/Quillmark/Noteweft/Settings.xml").existsAsFile());

    closeEditor();
    openEditor();
    EXPECT_EQ(editor->getZoom(), 150);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1860, 720));

    // Another instance's editor too.
    PluginProcessor another;
    const std::unique_ptr<juce::AudioProcessorEditor> second(another.createEditorIfNeeded());
    EXPECT_EQ(second->getWidth(), 1860);

    // The small sizes are kept as well.
    editor->header.menuClosed(HeaderComponent::firstZoomItemId + 75);
    closeEditor();
    openEditor();
    EXPECT_EQ(editor->getZoom(), 75);
    editor->header.menuClosed(HeaderComponent::firstZoomItemId + 150);

    // Shown without the menu (as the screenshot tool does), a zoom is not kept.
    editor->setZoom(200);
    closeEditor();
    openEditor();
    EXPECT_EQ(editor->getZoom(), 150);
}

TEST_F(Zoom, ASettingsFileThatCannotBeReadIsLeftAloneAndABadZoomIsReplacedByAChoice)
{
    const auto file = UserSettings::file();
    struct Case
    {
        const char* what;
        const char* content;
        bool readable; // a file that cannot be read is left alone: the choice is not kept
    };
    const Case cases[] = {
        {"not text", "\xff\xfe\x01", false},
        {"not XML", "zoom = 150", false},
        // The framework's XML reader never returns from this; the file is not read at all.
        {"a processing instruction in an element", "<PROPERTIES><?x?>text</PROPERTIES>", false},
        {"a zoom not offered", "<PROPERTIES><VALUE name=\"editorZoom\" val=\"175\"/></PROPERTIES>", true},
        {"not a number", "<PROPERTIES><VALUE name=\"editorZoom\" val=\"large\"/></PROPERTIES>", true},
    };
    for (const auto& [what, content, readable] : cases)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithData(content, std::strlen(content)));
        closeEditor();
        openEditor();
        EXPECT_EQ(editor->getZoom(), 100);
        EXPECT_EQ(editor->getWidth(), 1240);

        editor->header.menuClosed(HeaderComponent::firstZoomItemId + 125);
        EXPECT_EQ(editor->getZoom(), 125) << "shown, whether kept or not";
        closeEditor();
        openEditor();
        EXPECT_EQ(editor->getZoom(), readable ? 125 : 100) << file.loadFileAsString();
        if (!readable)
        {
            juce::MemoryBlock after;
            EXPECT_TRUE(file.loadFileAsData(after));
            EXPECT_EQ(after, juce::MemoryBlock(content, std::strlen(content))) << "left as it was";
        }
    }

    // A folder (not empty) where the file should be: shown, not kept.
    ASSERT_TRUE(file.deleteFile() && file.getChildFile("something").create());
    closeEditor();
    openEditor();
    editor->header.menuClosed(HeaderComponent::firstZoomItemId + 200);
    EXPECT_EQ(editor->getZoom(), 200);
    closeEditor();
    openEditor();
    EXPECT_EQ(editor->getZoom(), 100);
}
} // namespace noteweft
