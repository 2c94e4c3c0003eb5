#pragma once

#include "gui/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace noteweft
{

/** Dispatches messages for the given time. */
inline void pumpMessages(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

/** Runs the message loop until the condition holds or the time is up; returns the
    condition. Value and parameter changes reach the editor only through this loop. */
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pumpMessages(5);
    }
    return true;
}

/** Points HOME and XDG_CONFIG_HOME at a fresh temporary folder while it lives, so that what
    the editor keeps for the player (its zoom, presets) stays out of the user's own folder and
    each test starts without it. */
class ScopedUserFolder
{
public:
    ScopedUserFolder() : home(juce::File::createTempFile("noteweft-editor-home"))
    {
        home.createDirectory();
        for (const auto* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name))
                saved[name] = value;
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolder()
    {
        for (const auto* name : {"HOME", "XDG_CONFIG_HOME"})
            if (saved.count(name) != 0)
                ::setenv(name, saved[name].c_str(), 1);
            else
                ::unsetenv(name);
        home.deleteRecursively();
    }

    const juce::File home;

private:
    std::map<std::string, std::string> saved;
};

/** A real processor with its editor open, as a host would have it. */
class EditorFixture : public ::testing::Test
{
protected:
    ScopedUserFolder userFolder; // first: the editor reads the kept zoom from it

    void SetUp() override { openEditor(); }
    void TearDown() override { closeEditor(); }

    void openEditor()
    {
        editor.reset(dynamic_cast<PluginEditor*>(processor.createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
    }

    void closeEditor() { editor.reset(); }

    ParameterSet& settings() { return processor.getParameterSet(); }

    void setParameter(juce::RangedAudioParameter& parameter, float plainValue)
    {
        parameter.setValueNotifyingHost(parameter.convertTo0to1(plainValue));
    }

    /** Clicks a button as the user would and lets the resulting notifications arrive. */
    static void click(juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }

    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
};

inline juce::ComboBox& comboBoxOf(juce::ChoicePropertyComponent& choice)
{
    auto* box = dynamic_cast<juce::ComboBox*>(choice.getChildComponent(0));
    if (box == nullptr)
        throw std::runtime_error("choice component has no combo box");
    return *box;
}
/** A mouse event on the component at a point of its own, with these buttons and keys. */
inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys modifiers, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks,
                            false);
}

/** The relative luminance of a colour, as the contrast ratio of the Web Content
    Accessibility Guidelines defines it. */
inline double relativeLuminance(juce::Colour colour)
{
    const auto linear = [](juce::uint8 channel)
    {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.getRed()) + 0.7152 * linear(colour.getGreen()) +
           0.0722 * linear(colour.getBlue());
}

/** The contrast ratio of two colours, from 1 (the same) to 21 (black and white). */
inline double contrastRatio(juce::Colour a, juce::Colour b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/** The colour that most pixels of the area have: a fill, where text or an outline covers
    a few of them. */
inline juce::Colour dominantColour(const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).getARGB()];
    std::pair<juce::uint32, int> best{0, 0};
    for (const auto& entry : counts)
        if (entry.second > best.second)
            best = entry;
    return juce::Colour(best.first);
}

/** The highest contrast any pixel of the area has with the colour: how well text or a thin
    mark drawn there stands out, whatever its antialiasing. */
inline double strongestContrast(const juce::Image& picture, juce::Rectangle<int> area, juce::Colour against)
{
    double strongest = 1.0;
    area = area.getIntersection(picture.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = std::max(strongest, contrastRatio(picture.getPixelAt(x, y), against));
    return strongest;
}

/** The editor as it is drawn, in its own coordinates. */
inline juce::Image snapshotOf(juce::Component& editor)
{
    return editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
}

/** Every component below the root, hidden ones included, in child order. */
inline void forEachDescendant(juce::Component& root, const std::function<void(juce::Component&)>& visit)
{
    for (auto* child : root.getChildren())
    {
        visit(*child);
        forEachDescendant(*child, visit);
    }
}

// Windows of their own (the menus, the About dialog) and keyboard focus need a display;
// scripts/check-standalone-window runs these under a virtual one.
class EditorOnDesktop : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display";
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                dialog->exitModalState(0);
        pumpMessages(100);
        EditorFixture::TearDown();
    }

    /** Puts the editor in a window of its own, as a host does. */
    void showEditorWindow()
    {
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        editor->toFront(true);
        pumpMessages(200);
    }

    static juce::Array<juce::DialogWindow*> openDialogs()
    {
        juce::Array<juce::DialogWindow*> dialogs;
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                dialogs.add(dialog);
        return dialogs;
    }
};
} // namespace noteweft
