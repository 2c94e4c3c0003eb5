#include "EditorTestSupport.h"
#include "gui/AboutComponent.h"
#include "gui/AboutText.h"

namespace noteweft
{

using EditorWindow = EditorFixture;

TEST_F(EditorWindow, ThreePanelsFillTheFixedWindow)
{
    // 545 for the three panels above the "Pattern" box, the step lane and the live strip,
    // which have their own tests.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 620, 545 + 125 + 65 + 49));
    EXPECT_FALSE(editor->isResizable());

    EXPECT_EQ(editor->header.getBounds(), juce::Rectangle<int>(0, 0, 620, 50));
    EXPECT_EQ(editor->algorithmPanel.getBounds(), juce::Rectangle<int>(0, 50, 620, 75));
    EXPECT_EQ(editor->mainPanel.getBounds(), juce::Rectangle<int>(5, 125, 610, 420));

    // Children of the zoomed content, in member order.
    EXPECT_EQ(editor->getNumChildComponents(), 1);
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
    EXPECT_EQ(header.menuButton.getWidth(),
              header.getLookAndFeel().getTextButtonWidthToFitText(header.menuButton, 25));
    EXPECT_EQ(header.titleLabel.getBounds(), juce::Rectangle<int>(210, 5, 200, 40));
    EXPECT_EQ(header.titleLabel.getText(), "Noteweft");

    const auto image = header.createComponentSnapshot(header.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour(0xff060660));
}

TEST(AboutText, StartsWithNameAndVersionThenTheLicence)
{
    const auto lines = juce::StringArray::fromLines(getAboutText());
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines[0], "      NOTEWEFT    ");
    EXPECT_EQ(lines[1], "Version 0.3.0 (7ab516f)");
    EXPECT_TRUE(getAboutText().contains("JUCE"));
    EXPECT_TRUE(getAboutText().contains("SHA-1"));
}

TEST_F(EditorWindow, MenuDismissedWithoutChoiceOpensNothing)
{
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
    static_cast<juce::Component&>(button).mouseDown(press); // a press alone opens the menu

    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(
        pumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(pumpUntil([&] { return button.isEnabled(); }));
    EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(EditorOnDesktop, ChoosingAboutTwiceOpensTwoReadOnlyDialogs)
{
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
        EXPECT_EQ(about->text.getBounds(), about->getLocalBounds().withHeight(400));
    }
    EXPECT_TRUE(editor->header.menuButton.isEnabled());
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
    EXPECT_GE(close.getY(), about->text.getBottom());
    EXPECT_TRUE(about->getLocalBounds().contains(close.getBounds()));
    EXPECT_EQ(close.getButtonText(), "Close");

    close.triggerClick();
    EXPECT_TRUE(pumpUntil([] { return openDialogs().isEmpty(); }));
}
} // namespace noteweft
