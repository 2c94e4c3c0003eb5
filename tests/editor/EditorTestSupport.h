#pragma once

#include "PluginProcessor.h"
#include "gui/PluginEditor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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

/** A real processor with its editor open, as a host would have it. */
class EditorFixture : public ::testing::Test
{
protected:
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
} // namespace noteweft
