/*
 * Tests the editor window with a real processor and the helpers from EditorTestSupport.h: the
 * fixed layout of the header and the panels, the header's menu button, the lifetime of the shared
 * tooltip window, the About text and the About dialog. Tests on EditorWindow need no display,
 * while those on EditorOnDesktop skip unless DISPLAY is set, and their teardown closes leftover
 * menus and dialogs. A menu choice is simulated by calling menuClosed with an item id. Windows
 * appear only once the message loop has run, so every check on dialogs first waits through
 * pumpUntil.
 */
#include "EditorTestSupport.h"
#include "gui/AboutComponent.h"
#include "gui/AboutText.h"

namespace noteweft
{

using EditorWindow = EditorFixture;

TEST_F(EditorWindow, TwoColumnsBelowTheHeaderFillTheFixedWindow)
{
    // Low enough for a 1366 x 768 laptop screen with a host's title bar and the desktop's
    // panel: the main panel on the left, the algorithm band, the "Pattern" box, the step lane
    // and the live strip on the right, each keeping the size it has always had but the strip.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1240, 480));
    EXPECT_LE(editor->getHeight(), 680);
    EXPECT_FALSE(editor->isResizable());

    // Bounds are relative to each panel's parent. The inner loop checks every pair in both orders
    // and skips a panel compared with itself.
    const std::pair<juce::Component*, juce::Rectangle<int>> panels[] = {
        {&editor->header, {0, 0, 1240, 50}},           {&editor->mainPanel, {5, 50, 610, 420}},
        {&editor->algorithmPanel, {620, 50, 620, 75}}, {&editor->patternBox, {625, 125, 610, 120}},
        {&editor->stepLane, {625, 250, 610, 90}},      {&editor->liveStrip, {625, 345, 610, 125}},
    };
    for (const auto& [panel, area] : panels)
    {
        EXPECT_EQ(panel->getBounds(), area) << panel->getTitle();
        for (const auto& [other, otherArea] : panels)
            EXPECT_TRUE(panel == other || !area.intersects(otherArea));
    }
    // Both columns end together, clear of the window's bottom edge.
    EXPECT_EQ(editor->mainPanel.getBottom(), editor->liveStrip.getBottom());
    // The live strip ends at 345 + 125 = 470, which leaves 480 - 470 = 10 pixels below both
    // columns.
    EXPECT_EQ(editor->getHeight() - editor->liveStrip.getBottom(), 10);

    // Children of the zoomed content, in member order.
    EXPECT_EQ(editor->getNumChildComponents(), 1);
    // Only the content is a direct child of the editor, so the panels are placed inside it and not
    // on the editor itself.
    EXPECT_EQ(editor->getChildComponent(0), &editor->content);
    EXPECT_EQ(editor->content.getChildComponent(0), &editor->header);
    EXPECT_EQ(editor->content.getChildComponent(1), &editor->algorithmPanel);
    EXPECT_EQ(editor->content.getChildComponent(2), &editor->mainPanel);
}

TEST_F(EditorWindow, HeaderPlacesMenuButtonAndCentredTitle)
{
    auto& header = editor->header;
    EXPECT_EQ(header.menuButton.getPosition(), juce::Point<int>(10, 12));
    EXPECT_EQ(header.menuButton.getHeight(), 25);
    // The expected width comes from the look-and-feel at the button's height of 25, so it tracks
    // the label text instead of a fixed number.
    EXPECT_EQ(header.menuButton.getWidth(),
              header.getLookAndFeel().getTextButtonWidthToFitText(header.menuButton, 25));
    // The title is centred because 520 + 200 / 2 = 620, which is half of the 1240-pixel header.
    EXPECT_EQ(header.titleLabel.getBounds(), juce::Rectangle<int>(520, 5, 200, 40));
    EXPECT_EQ(header.titleLabel.getText(), "Noteweft");

    const auto image = header.createComponentSnapshot(header.getLocalBounds(), true, 1.0f);
    // Pixel (2, 2) lies above and to the left of the menu button at (10, 12), so it samples the
    // header's own fill.
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour(0xff060660));
}

TEST_F(EditorWindow, TheEditorAloneHoldsTheTooltipWindow)
{
    // A processor without an editor (a headless host, a render) makes no window at all.
    juce::SharedResourcePointer<juce::TooltipWindow> tooltips;
    // One reference belongs to this test's pointer and one to the open editor. Closing the editor
    // drops the count to 1, and reopening it brings the count back to 2.
    EXPECT_EQ(tooltips.getReferenceCount(), 2);
    closeEditor();
    EXPECT_EQ(tooltips.getReferenceCount(), 1);
    openEditor();
    EXPECT_EQ(tooltips.getReferenceCount(), 2);
}

TEST(AboutText, StartsWithNameAndVersionThenTheLicence)
{
    // fromLines splits on line breaks and keeps each line's spaces, so the padding around the name
    // must match exactly.
    const auto lines = juce::StringArray::fromLines(getAboutText());
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines[0], "      NOTEWEFT    ");
    EXPECT_EQ(lines[1], "Version 0.3.0 (7ab516f)");
    EXPECT_TRUE(getAboutText().contains("JUCE"));
    EXPECT_TRUE(getAboutText().contains("SHA-1"));
    EXPECT_TRUE(getAboutText().contains("GNU General Public License"));
    EXPECT_FALSE(getAboutText().contains("All rights reserved")) << "it is free software";
}

TEST_F(EditorWindow, MenuDismissedWithoutChoiceOpensNothing)
{
    // An item id of 0 stands for a menu closed without a choice. The button must be usable again
    // and no window may open, so this test runs without a display.
    editor->header.menuClosed(0);
    EXPECT_TRUE(editor->header.menuButton.isEnabled());
    pumpMessages();
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

TEST_F(EditorOnDesktop, MenuOpensOnMouseDownAndComesBackWhenDismissed)
{
    auto& button = editor->header.menuButton;
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &button, &button, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    // A left-button press at (5, 5) goes through the Component interface with no release, so the
    // test shows that the press alone opens the menu.
    static_cast<juce::Component&>(button).mouseDown(press); // a press alone opens the menu

    // The button stays disabled while its menu is up, and the open menu is the only modal
    // component.
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(
        pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([&] { return button.isEnabled(); }));
    EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(EditorOnDesktop, ChoosingAboutTwiceOpensTwoReadOnlyDialogs)
{
    // Two choices made back to back without pumping must each open a dialog of their own.
    editor->header.menuClosed(HeaderComponent::aboutItemId);
    editor->header.menuClosed(HeaderComponent::aboutItemId);
    EXPECT_TRUE(pumpUntil([] { return openDialogs().size() == 2; }));

    for (auto* dialog : openDialogs())
    {
        EXPECT_EQ(dialog->getName(), "ABOUT NOTEWEFT");
        auto* about = dynamic_cast<AboutComponent*>(dialog->getContentComponent());
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->text.isReadOnly());
        EXPECT_TRUE(about->text.isMultiLine());
        EXPECT_EQ(about->text.getText(), getAboutText());
        // The text fills the top of the content down to textHeight, and the rest below is the
        // strip that holds the close button.
        EXPECT_EQ(about->text.getBounds(), about->getLocalBounds().withHeight(AboutComponent::textHeight));
    }
    EXPECT_TRUE(editor->header.menuButton.isEnabled());
}

TEST_F(EditorOnDesktop, TheMenuAndTheAboutDialogFollowTheZoom)
{
    showEditorWindow();
    // The scale before any zoom comes from the desktop. A zoom multiplies it, so at 200 percent
    // the menu expects a factor of 2 × unzoomed, and at 75 percent the dialog expects 0.75 ×
    // unzoomed.
    const float unzoomed = editor->getDesktopScaleFactor();

    editor->setZoom(200);
    auto* modal = juce::ModalComponentManager::getInstance();
    editor->header.menuButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return modal->getNumModalComponents() == 1; }));
    EXPECT_NEAR(modal->getModalComponent(0)->getDesktopScaleFactor(), 2.0f * unzoomed, 0.01f);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(pumpUntil([&] { return editor->header.menuButton.isEnabled(); }));

    for (const int percent : {75, 200})
    {
        SCOPED_TRACE(percent);
        editor->setZoom(percent);
        editor->header.menuClosed(HeaderComponent::aboutItemId);
        ASSERT_TRUE(pumpUntil([] { return openDialogs().size() == 1; }));
        auto* dialog = openDialogs().getFirst();
        EXPECT_NEAR(static_cast<juce::Component*>(dialog)->getDesktopScaleFactor(),
                    unzoomed * float(percent) / 100.0f, 0.01f);
        // Dark like the editor, down to the strip with the button.
        auto* about = dynamic_cast<AboutComponent*>(dialog->getContentComponent());
        ASSERT_NE(about, nullptr);
        const auto picture = dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f);
        // The bottom 8 pixels of the About content are mapped into dialog coordinates, because the
        // snapshot is taken of the whole dialog.
        const auto footer =
            dominantColour(picture, dialog->getLocalArea(about, about->getLocalBounds().removeFromBottom(8)));
        EXPECT_LT(footer.getPerceivedBrightness(), 0.5f) << footer.toDisplayString(false);
        // Each dialog is closed before the next zoom, so that getFirst() on the next pass finds
        // only the new one.
        dialog->exitModalState(0);
        ASSERT_TRUE(pumpUntil([] { return openDialogs().isEmpty(); }));
    }
}

TEST_F(EditorWindow, TheAboutTextIsReadableOnTheDarkScheme)
{
    AboutComponent about;
    // The component is sized as the dialog content would be, text plus button strip, so that it
    // can be drawn without a display.
    about.setBounds(0, 0, AboutComponent::textWidth,
                    AboutComponent::textHeight + AboutComponent::buttonStripHeight);
    EXPECT_GE(about.text.getFont().getHeight(), 16.0f) << "no small print";
    const auto picture = about.createComponentSnapshot(about.getLocalBounds(), true, 1.0f);
    // reduced(4) keeps the text editor's edge out of the sample, so the most common colour is the
    // fill behind the text.
    const auto textBackground = dominantColour(picture, about.text.getBounds().reduced(4));
    EXPECT_GE(contrastRatio(about.text.findColour(juce::TextEditor::textColourId), textBackground), 4.5);
}

TEST_F(EditorOnDesktop, AboutDialogClosesWithItsCloseButton)
{
    editor->header.menuClosed(HeaderComponent::aboutItemId);
    ASSERT_TRUE(pumpUntil([] { return openDialogs().size() == 1; }));
    auto* about = dynamic_cast<AboutComponent*>(openDialogs().getFirst()->getContentComponent());
    ASSERT_NE(about, nullptr);

    // Below the text, inside the dialog's content, and named for what it does.
    auto& close = about->closeButton;
    EXPECT_TRUE(close.isShowing());
    // The button must start at or below the text's bottom edge and lie wholly inside the content,
    // so the text cannot cover it.
    EXPECT_GE(close.getY(), about->text.getBottom());
    EXPECT_TRUE(about->getLocalBounds().contains(close.getBounds()));
    EXPECT_EQ(close.getButtonText(), "Close");

    close.triggerClick();
    EXPECT_TRUE(pumpUntil([] { return openDialogs().isEmpty(); }));
}
} // namespace noteweft
