// Every control of the open editor shows the state, whatever changed it (a factory preset, a
// host's saved state, automation), and every control's edit reaches the saved state, the host
// and the preset's change mark.
#include "EditorTestSupport.h"
#include "StateFixture.h"
#include "gui/RandomAlgoOptionsComponent.h"
#include "plugin/FactoryPresets.h"
#include "plugin/HostParameters.h"
#include "plugin/Presets.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace noteweft
{

namespace
{
// getValue gives a 0..1 value; convertFrom0to1 maps it back into the parameter's own range, which
// is what the slider shows. For a 0..100 range, 0.25 becomes 25.
float plainValueOf(const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1(parameter.getValue());
}

// Any kind other than play, rest or tie is named "chord"; these names must match the first line of
// the step cell tooltips compared in mismatches.
juce::String kindName(StepKind kind)
{
    return kind == StepKind::play   ? "play"
           : kind == StepKind::rest ? "rest"
           : kind == StepKind::tie  ? "tie"
                                    : "chord";
}

/** Whether a label of the header, wherever it sits, shows text that begins with this. */
bool headerShows(PluginEditor& editor, const juce::String& text)
{
    bool shown = false;
    // Visits every descendant of the header; a prefix match still matches when the name is
    // followed by more text, such as " *".
    forEachDescendant(editor.header,
                      [&](juce::Component& component)
                      {
                          if (auto* label = dynamic_cast<juce::Label*>(&component))
                              shown = shown || label->getText().startsWith(text);
                      });
    return shown;
}

/** What the editor shows that differs from the state, one line per control; empty when it
    shows the state. */
std::vector<std::string> mismatches(PluginEditor& editor, ParameterSet& settings)
{
    std::vector<std::string> found;
    // Collects one message per control that disagrees, so a failure lists every wrong control at
    // once instead of stopping at the first.
    const auto expect = [&found](bool same, const juce::String& what)
    {
        if (!same)
            found.push_back(what.toStdString());
    };

    auto& panel = editor.mainPanel;
    auto& pattern = editor.patternBox;
    auto& lane = editor.stepLane;
    // Each slider is paired with the parameter it shows; both are compared in plain units within
    // 1e-3.
    const std::pair<juce::Slider*, juce::RangedAudioParameter*> sliders[] = {
        {&panel.noteSpeedSlider, settings.speed},
        {&panel.barSpeedSlider, settings.speedBar},
        {&panel.msecSpeedSlider, settings.speedMsec},
        {&panel.probabilityRow.slider, settings.probability},
        {&panel.gateRow.slider, settings.gate},
        {&panel.gateRangeRow.slider, settings.gateRange},
        {&panel.velocityRow.slider, settings.velocity},
        {&panel.velocityRangeRow.slider, settings.velocityRange},
        {&panel.advanceRow.slider, settings.timingAdvance},
        {&panel.delayRow.slider, settings.timingDelay},
        {&pattern.octavesRow.slider, settings.octaves},
        {&pattern.swingRow.slider, settings.swing},
        {&pattern.channelRow.slider, settings.channel},
        {&lane.lengthSlider, settings.patternLength},
    };
    for (const auto& [slider, parameter] : sliders)
        expect(std::abs(slider->getValue() - plainValueOf(*parameter)) < 1e-3,
               parameter->getName(40) + " slider shows " + juce::String(slider->getValue()) + ", state " +
                   juce::String(plainValueOf(*parameter)));

    // The speed type index selects which entry of speedSliders must be current and visible.
    const int speedType = settings.speedType->getIndex();
    expect(comboBoxOf(panel.speedTypeChoice).getText() == settings.speedType->getCurrentChoiceName(),
           "speed type chooser shows " + comboBoxOf(panel.speedTypeChoice).getText() + ", state " +
               settings.speedType->getCurrentChoiceName());
    expect(panel.speedSliders.current == speedType && panel.speedSliders.components[speedType]->isVisible(),
           "speed slider shown: " + juce::String(panel.speedSliders.current));
    // Source index 1 is From Keys: the toggle must be on and the velocity slider disabled.
    const bool fromKeys = settings.velocitySource->getIndex() == 1;
    expect(panel.velocityFromKeysToggle.getToggleState() == fromKeys, "From Keys toggle");
    expect(panel.velocityRow.slider.isEnabled() == !fromKeys, "velocity slider enabled");
    expect(pattern.latchToggle.getToggleState() == settings.latch->get(), "Latch toggle");

    // The note order: the selector and the one options panel, none for a number it does not
    // offer.
    auto& algorithms = editor.algorithmPanel;
    const int algorithm = settings.algorithm.load();
    // Stored numbers map to selector items 0→1, 3→2, 4→3; any other number, such as 99, expects
    // item 0, no entry selected.
    const std::map<int, int> itemOfAlgorithm{{0, 1}, {3, 2}, {4, 3}};
    const int item = itemOfAlgorithm.count(algorithm) != 0 ? itemOfAlgorithm.at(algorithm) : 0;
    expect(comboBoxOf(algorithms.algorithmChoice).getSelectedId() == item,
           "algorithm selector shows item " +
               juce::String(comboBoxOf(algorithms.algorithmChoice).getSelectedId()) + ", state " +
               juce::String(algorithm));
    // Only the panel of the stored number is visible; for an unknown number all three must be
    // hidden.
    for (int shownAlgorithm : {0, 3, 4})
        expect(algorithms.getOptionsFor(shownAlgorithm)->isVisible() == (shownAlgorithm == algorithm),
               "options of algorithm " + juce::String(shownAlgorithm));

    // True when the button at position value is on and every other is off. A value outside the
    // list, such as direction 7, passes only when no button is lit.
    const auto lit = [](std::initializer_list<juce::Button*> buttons, int value)
    {
        int index = 0;
        for (auto* button : buttons)
            if (button->getToggleState() != (index++ == value))
                return false;
        return true;
    };
    auto& linear = algorithms.linearOptions;
    auto& linearSettings = settings.linearParameters;
    expect(lit({&linear.upButton, &linear.downButton}, linearSettings.direction.load()), "Up/Down");
    expect(linear.zigzagToggle.getToggleState() == linearSettings.zigzag.load(), "Zigzag");
    expect(linear.restartToggle.getToggleState() == linearSettings.restart.load(), "Restart");
    // As Played is on exactly when the order equals LinearOptions::playedOrder.
    expect(linear.playedOrderToggle.getToggleState() ==
               (linearSettings.order.load() == LinearOptions::playedOrder),
           "As Played");
    auto& spiral = algorithms.spiralOptions;
    expect(lit({&spiral.bottomButton, &spiral.topButton}, settings.spiralParameters.start_position.load()),
           "Top/Bottom");
    expect(lit({&spiral.inButton, &spiral.outButton, &spiral.inOutButton, &spiral.outInButton},
               settings.spiralParameters.direction.load()),
           "spiral direction");
    auto& random = algorithms.randomOptions;
    expect(random.keyLabel.getText() ==
               RandomAlgoOptionsComponent::formatKey(settings.randomParameters.key.load()),
           "seed shows " + random.keyLabel.getText());
    expect(random.replaceToggle.getToggleState() == settings.randomParameters.replace.load(), "Replace");

    const auto& steps = settings.pattern.get();
    // Every one of maximumLength cells is checked, not only those within the pattern length, so
    // hidden steps must show the state too.
    for (int i = 0; i < StepPattern::maximumLength; ++i)
    {
        // Only the tooltip's first line is compared; it has the form "Step 1: play, level N %".
        const auto shown = lane.cells[std::size_t(i)]->getTooltip().upToFirstOccurrenceOf("\n", false, false);
        const auto stored = "Step " + juce::String(i + 1) + ": " + kindName(steps.kinds[std::size_t(i)]) +
                            ", level " + juce::String(int(steps.levels[std::size_t(i)])) + " %";
        expect(shown == stored, "cell shows '" + shown + "', state '" + stored + "'");
    }

    const auto name = settings.presetName.toString();
    // An empty preset name skips the header check.
    expect(name.isEmpty() || headerShows(editor, name), "preset name " + name);
    return found;
}

/** A host's view: which parameters it was told of. */
struct HostListener : juce::AudioProcessorListener
{
    // A set records each notified index once, however many notifications arrive.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changed.insert(index);
    }
    // Only parameter changes and gesture starts are recorded.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        gestures.insert(index);
    }
    std::set<int> changed, gestures;
};

class ControlsFollowState : public EditorFixture
{
protected:
    /** Waits until the editor shows the state; on failure says what it does not show. */
    void expectEditorShowsState(const juce::String& after)
    {
        SCOPED_TRACE(after.toStdString());
        // pumpUntil's result is not checked here; the EXPECT_EQ below reports the remaining
        // mismatches line by line instead of a bare false.
        pumpUntil([&] { return mismatches(*editor, settings()).empty(); });
        EXPECT_EQ(mismatches(*editor, settings()), std::vector<std::string>{});
    }
};
} // namespace

TEST_F(ControlsFollowState, AfterEveryFactoryPreset)
{
    // Each preset after every other, so a control that shows the one before is caught.
    for (const auto& name : FactoryPresets::names())
    {
        // ASSERT stops the walk at the first preset that fails to load, since later checks would
        // be meaningless.
        ASSERT_TRUE(Presets::loadFactory(settings(), name));
        expectEditorShowsState("preset " + name);
    }
}

TEST_F(ControlsFollowState, AfterHostStatesAndAutomation)
{
    // Saved states that change every kind of control from the defaults, each restored as a
    // host does, then the same again from the defaults.
    const auto base = stateDocumentOf(processor);
    // Sets "value" on the entry of the parameter tree whose "id" matches; an id that is not found
    // changes nothing.
    const auto withParameter = [](juce::XmlElement& document, const char* id, float value)
    {
        for (auto* entry : document.getChildByName(ParameterSet::treeType)->getChildIterator())
            if (entry->getStringAttribute("id") == id)
                entry->setAttribute("value", value);
    };
    // A null element puts the attribute on the document's root; otherwise it goes on the named
    // child.
    const auto withSetting = [](juce::XmlElement& document, const char* element, const char* name, int value)
    { (element == nullptr ? &document : document.getChildByName(element))->setAttribute(name, value); };

    std::vector<std::pair<juce::String, juce::XmlElement>> states;
    {
        juce::XmlElement state(*base);
        withParameter(state, HostParameters::speedType.id, 2.0f);
        withParameter(state, HostParameters::speedMsec.id, 300.0f);
        withParameter(state, HostParameters::velocitySource.id, 1.0f);
        withParameter(state, HostParameters::latch.id, 1.0f);
        withParameter(state, HostParameters::patternLength.id, 8.0f);
        withSetting(state, nullptr, "algorithm", 3);
        withSetting(state, "LinearParameters", "direction", 1);
        withSetting(state, "LinearParameters", "zigzag", 1);
        withSetting(state, "LinearParameters", "order", LinearOptions::playedOrder);
        if (auto* pattern = state.getChildByName("Pattern"))
            pattern->setAttribute("steps", "x-~x" + juce::String::repeatedString("x", 28));
        states.emplace_back("msec, Linear down, keys, latch, ties", state);
    }
    {
        juce::XmlElement state(*base);
        withParameter(state, HostParameters::speedType.id, 1.0f);
        withParameter(state, HostParameters::speedBar.id, 6.0f);
        withSetting(state, nullptr, "algorithm", 4);
        withSetting(state, nullptr, "key", 0x1234abcd);
        withSetting(state, "SpiralParameters", "start_position", 0);
        withSetting(state, "SpiralParameters", "direction", 3);
        withSetting(state, "RandomParameters", "replace", 1);
        states.emplace_back("bar, Spiral from the bottom, OutIn", state);
    }
    {
        // A number that names no note order: no entry and no options shown until one is
        // chosen, and no direction either.
        juce::XmlElement state(*base);
        withSetting(state, nullptr, "algorithm", 99);
        withSetting(state, "SpiralParameters", "direction", 7);
        states.emplace_back("algorithm 99", state);
    }
    // The defaults come last, so every control changed by the earlier states must go back.
    states.emplace_back("defaults", *base);

    // Restored one after another, so a control still showing the previous state is caught.
    for (const auto& [description, state] : states)
    {
        restoreStateDocument(processor, state);
        expectEditorShowsState("state: " + description);
    }

    // Automation from a host's thread moves every parameter.
    std::thread automation(
        [this]
        {
            // Each parameter jumps to the opposite end, 1 if below 0.5 and 0 otherwise, so every
            // parameter changes; join completes the changes before the check on the message
            // thread.
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost(parameter->getValue() < 0.5f ? 1.0f : 0.0f);
        });
    automation.join();
    expectEditorShowsState("automation");
}

TEST_F(ControlsFollowState, EveryControlsEditReachesTheStateTheHostAndTheChangeMark)
{
    HostListener host;
    processor.addListener(&host);
    auto& panel = editor->mainPanel;
    auto& pattern = editor->patternBox;
    auto& algorithms = editor->algorithmPanel;

    // A slider is clicked at the far end of its track from its value.
    const auto moveSlider = [](juce::Slider& slider)
    {
        return [&slider]
        {
            // If the value is at the maximum, the track's left end is clicked, otherwise its right
            // end, so the value changes either way; a press and release at that point moves it.
            const auto track = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds.toFloat();
            const juce::Point<float> farEnd(slider.getValue() == slider.getMaximum() ? track.getX()
                                                                                     : track.getRight(),
                                            track.getCentreY());
            const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
            slider.mouseDown(mouseEventAt(slider, farEnd, left));
            slider.mouseUp(mouseEventAt(slider, farEnd, left));
        };
    };
    // A speed slider is shown (and laid out) by choosing its speed type first.
    const auto moveSpeedSlider = [&](int speedType, juce::Slider& slider)
    {
        // Item ids are 1-based, so speedType + 1 chooses the speed type whose slider is then shown
        // and laid out before it is moved.
        return [&, speedType, move = moveSlider(slider)]
        {
            comboBoxOf(panel.speedTypeChoice).setSelectedId(speedType + 1, juce::sendNotificationSync);
            move();
        };
    };
    const auto clickOn = [](juce::Button& button) { return [&button] { button.triggerClick(); }; };
    // parameter is null for edits that change no host parameter, such as the algorithm settings;
    // the host checks are skipped for those.
    struct Edit
    {
        const char* control;
        std::function<void()> operate;
        juce::RangedAudioParameter* parameter; // the host parameter it changes, if any
    };
    const Edit edits[] = {
        {"speed type",
         [&] { comboBoxOf(panel.speedTypeChoice).setSelectedId(3, juce::sendNotificationSync); },
         settings().speedType},
        {"note speed", moveSlider(panel.noteSpeedSlider), settings().speed},
        {"bar speed", moveSpeedSlider(1, panel.barSpeedSlider), settings().speedBar},
        {"msec speed", moveSpeedSlider(2, panel.msecSpeedSlider), settings().speedMsec},
        {HostParameters::probability.id, moveSlider(panel.probabilityRow.slider), settings().probability},
        {HostParameters::gate.id, moveSlider(panel.gateRow.slider), settings().gate},
        {"gate range", moveSlider(panel.gateRangeRow.slider), settings().gateRange},
        {HostParameters::velocity.id, moveSlider(panel.velocityRow.slider), settings().velocity},
        {"From Keys", clickOn(panel.velocityFromKeysToggle), settings().velocitySource},
        {"velocity range", moveSlider(panel.velocityRangeRow.slider), settings().velocityRange},
        {"advance", moveSlider(panel.advanceRow.slider), settings().timingAdvance},
        {"delay", moveSlider(panel.delayRow.slider), settings().timingDelay},
        {HostParameters::octaves.id, moveSlider(pattern.octavesRow.slider), settings().octaves},
        {HostParameters::swing.id, moveSlider(pattern.swingRow.slider), settings().swing},
        {"Latch", clickOn(pattern.latchToggle), settings().latch},
        {HostParameters::channel.id, moveSlider(pattern.channelRow.slider), settings().channel},
        {"pattern steps", moveSlider(editor->stepLane.lengthSlider), settings().patternLength},
        {"step cell", [&] { editor->stepLane.cycleKind(5); }, nullptr},
        {"algorithm",
         [&] { comboBoxOf(algorithms.algorithmChoice).setSelectedId(3, juce::sendNotificationSync); },
         nullptr},
        {"Down", clickOn(algorithms.linearOptions.downButton), nullptr},
        {"Zigzag", clickOn(algorithms.linearOptions.zigzagToggle), nullptr},
        {"Restart", clickOn(algorithms.linearOptions.restartToggle), nullptr},
        {"As Played", clickOn(algorithms.linearOptions.playedOrderToggle), nullptr},
        {"Bottom", clickOn(algorithms.spiralOptions.bottomButton), nullptr},
        {"OutIn", clickOn(algorithms.spiralOptions.outInButton), nullptr},
        {"Replace", clickOn(algorithms.randomOptions.replaceToggle), nullptr},
        // A key of its own each time: a preset leaves the key as it is.
        {"seed",
         [&algorithms, key = 0xc0ffee]() mutable
         { algorithms.randomOptions.useTypedKey(juce::String::toHexString(++key)); },
         nullptr},
    };

    // The walk at the smallest zoom, the standard size and the largest: every control is
    // operated where that zoom lays it out.
    for (const int zoom : {75, 100, 200})
    {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        // The zoom changes the layout, so slider track positions used by moveSlider are taken at
        // each size.
        editor->setZoom(zoom);
        for (const auto& edit : edits)
        {
            SCOPED_TRACE(edit.control);
            // Each edit starts from Init, shown and unmarked, so the change in state, the mark and
            // the host notifications can come only from this edit.
            ASSERT_TRUE(Presets::loadFactory(settings(), "Init"));
            expectEditorShowsState("Init");
            ASSERT_FALSE(Presets::isModified(settings()));
            // The state is saved as text so that any change to the whole document counts.
            const auto before = stateDocumentOf(processor)->toString();
            // Cleared so that only notifications from this edit are counted.
            host.changed.clear();
            host.gestures.clear();

            edit.operate();
            // Lets the asynchronous updates from the edit land before the checks.
            pumpMessages();
            EXPECT_NE(stateDocumentOf(processor)->toString(), before) << "the saved state did not change";
            EXPECT_TRUE(Presets::isModified(settings())) << "no change mark";
            // The header must show the preset name followed by the change mark.
            EXPECT_TRUE(pumpUntil([&] { return headerShows(*editor, "Init *"); })) << "the mark is not shown";
            if (edit.parameter != nullptr)
            {
                const int index = edit.parameter->getParameterIndex();
                // On a set, a count of 1 means the index was notified at least once.
                EXPECT_EQ(host.changed.count(index), 1u) << "the host was not told";
                EXPECT_EQ(host.gestures.count(index), 1u) << "no gesture";
            }
            expectEditorShowsState("the edit");
        }
    }
    // Removed before host goes out of scope at the end of the test.
    processor.removeListener(&host);
}
} // namespace noteweft
