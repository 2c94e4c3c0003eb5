// What makes the editor usable for people who cannot rely on colour, a mouse or sight:
// contrast of the controls' states, a name and a tooltip for every control, and a visible
// keyboard focus.
#include "EditorTestSupport.h"
#include "gui/EditorColours.h"

#include <typeinfo>
#include <vector>

namespace noteweft
{

namespace
{
constexpr double controlContrastFloor = 3.0;

/** The area of a component in the editor's coordinates. */
juce::Rectangle<int> areaInEditor(juce::Component& editor, juce::Component& component,
                                  juce::Rectangle<int> area)
{
    return editor.getLocalArea(&component, area);
}

juce::Rectangle<int> areaInEditor(juce::Component& editor, juce::Component& component)
{
    return areaInEditor(editor, component, component.getLocalBounds());
}

/** What a control is called in a failure message. */
juce::String describe(juce::Component& control)
{
    juce::String text = typeid(control).name();
    if (auto* button = dynamic_cast<juce::Button*>(&control))
        text << " '" << button->getButtonText() << "'";
    if (control.getTitle().isNotEmpty())
        text << " titled '" << control.getTitle() << "'";
    if (auto* parent = control.getParentComponent(); parent != nullptr && parent->getTitle().isNotEmpty())
        text << " in '" << parent->getTitle() << "'";
    return text;
}

/** The components a user operates: buttons, sliders, choices, text fields and the labels
    that can be edited (the seed and every slider's value box). */
bool isControl(juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*>(&component))
        return label->isEditable();
    return dynamic_cast<juce::Button*>(&component) != nullptr ||
           dynamic_cast<juce::Slider*>(&component) != nullptr ||
           dynamic_cast<juce::ComboBox*>(&component) != nullptr ||
           dynamic_cast<juce::TextEditor*>(&component) != nullptr;
}

/** The name assistive technology announces for the control. The framework gives a combo box
    the selected item as its title, so a choice is named by the element around it. */
juce::String accessibleName(juce::Component& control)
{
    auto* named = &control;
    if (dynamic_cast<juce::ComboBox*>(&control) != nullptr)
        named = control.getParentComponent();
    auto* handler = named != nullptr ? named->getAccessibilityHandler() : nullptr;
    return handler != nullptr ? handler->getTitle() : juce::String();
}

/** The middle of each slider's track against the panel just above it, in a picture of the
    editor: at the contrast floor or more. */
void expectTracksStandOutFromPanel(const juce::Image& picture, juce::Component& editor,
                                   PropertyComponent& panel)
{
    for (auto* slider : {static_cast<juce::Slider*>(&panel.gateRangeRow.slider),
                         static_cast<juce::Slider*>(&panel.probabilityRow.slider)})
    {
        SCOPED_TRACE(slider->getTitle());
        const auto track = slider->getLookAndFeel().getSliderLayout(*slider).sliderBounds;
        const auto middleThird =
            track.withTrimmedLeft(track.getWidth() / 3).withTrimmedRight(track.getWidth() / 3);
        const auto trackColour = dominantColour(
            picture,
            areaInEditor(editor, *slider, middleThird.withSizeKeepingCentre(middleThird.getWidth(), 2)));
        const auto panelColour =
            dominantColour(picture, areaInEditor(editor, *slider, middleThird.withY(1).withHeight(3)));
        EXPECT_GE(contrastRatio(trackColour, panelColour), controlContrastFloor)
            << trackColour.toDisplayString(false) << " on " << panelColour.toDisplayString(false);
    }
}

/** The share of the ring's pixels that differ from the picture without it by the contrast
    floor or more (pixels outside the picture are not counted). */
double shareOfRingThatStandsOut(const juce::Image& withRing, const juce::Image& withoutRing,
                                juce::Rectangle<int> ringArea, int thickness)
{
    int counted = 0;
    int standingOut = 0;
    const auto inner = ringArea.reduced(thickness);
    for (int y = ringArea.getY(); y < ringArea.getBottom(); ++y)
        for (int x = ringArea.getX(); x < ringArea.getRight(); ++x)
        {
            if (inner.contains(x, y) || !withRing.getBounds().contains(x, y))
                continue;
            ++counted;
            if (contrastRatio(withRing.getPixelAt(x, y), withoutRing.getPixelAt(x, y)) >=
                controlContrastFloor)
                ++standingOut;
        }
    return counted == 0 ? 0.0 : static_cast<double>(standingOut) / counted;
}
} // namespace

using Contrast = EditorFixture;

TEST_F(Contrast, SelectedSegmentsAndSliderTracksStandOutAtThreeToOne)
{
    settings().algorithm.getValue() = 4; // Spiral, with its two segmented strips
    auto& spiral = editor->algorithmPanel.spiralOptions;
    ASSERT_TRUE(pumpUntil([&] { return spiral.isVisible(); }));
    ASSERT_TRUE(spiral.topButton.getToggleState() && spiral.inButton.getToggleState());
    const auto picture = snapshotOf(*editor);

    // The fill of a button, inside its outline, where its text leaves it.
    const auto fillOf = [&](juce::Button& button)
    { return dominantColour(picture, areaInEditor(*editor, button).reduced(3)); };
    const std::pair<juce::Button*, juce::Button*> segments[] = {{&spiral.topButton, &spiral.bottomButton},
                                                                {&spiral.inButton, &spiral.outButton}};
    for (const auto& [selected, unselected] : segments)
    {
        SCOPED_TRACE(selected->getButtonText());
        EXPECT_GE(contrastRatio(fillOf(*selected), fillOf(*unselected)), controlContrastFloor);
        // Its text stays readable on the selected fill.
        EXPECT_GE(contrastRatio(selected->findColour(juce::TextButton::textColourOnId), fillOf(*selected)),
                  4.5);
    }

    // Gate range starts at its minimum (its track is empty), probability at its maximum (its
    // track is full): the middle of each track against the panel just above it.
    auto& panel = editor->mainPanel;
    ASSERT_EQ(panel.gateRangeRow.slider.getValue(), panel.gateRangeRow.slider.getMinimum());
    ASSERT_EQ(panel.probabilityRow.slider.getValue(), panel.probabilityRow.slider.getMaximum());
    expectTracksStandOutFromPanel(picture, *editor, panel);
}

using CommittedScreenshots = EditorFixture;

TEST_F(CommittedScreenshots, ShowSegmentsTracksAndKeysAtThreeToOne)
{
    // The pictures in docs/ as scripts/screenshot made them, read where the editor as it is
    // now places each control.
    const juce::File docs(NOTEWEFT_DOCS_DIR);
    const auto picture = juce::ImageFileFormat::loadFrom(docs.getChildFile("editor.png"));
    const auto spiralPicture = juce::ImageFileFormat::loadFrom(docs.getChildFile("editor-spiral.png"));
    const auto zoomedPicture = juce::ImageFileFormat::loadFrom(docs.getChildFile("editor-200.png"));
    ASSERT_EQ(picture.getBounds(), editor->getLocalBounds()) << "run scripts/screenshot";
    ASSERT_EQ(spiralPicture.getBounds(), editor->getLocalBounds());
    ASSERT_EQ(zoomedPicture.getBounds(), editor->getLocalBounds() * 2);

    settings().algorithm.getValue() = 4;
    auto& spiral = editor->algorithmPanel.spiralOptions;
    ASSERT_TRUE(pumpUntil([&] { return spiral.isVisible(); }));
    ASSERT_TRUE(spiral.topButton.getToggleState() && spiral.inButton.getToggleState());
    const std::pair<juce::Button*, juce::Button*> segments[] = {{&spiral.topButton, &spiral.bottomButton},
                                                                {&spiral.inButton, &spiral.outButton}};
    for (const auto& [selected, unselected] : segments)
    {
        SCOPED_TRACE(selected->getButtonText());
        const auto selectedFill = dominantColour(spiralPicture, areaInEditor(*editor, *selected).reduced(3));
        const auto unselectedFill =
            dominantColour(spiralPicture, areaInEditor(*editor, *unselected).reduced(3));
        EXPECT_GE(contrastRatio(selectedFill, unselectedFill), controlContrastFloor)
            << selectedFill.toDisplayString(false) << " against " << unselectedFill.toDisplayString(false);
    }

    // An empty track (gate range at 0) and a full one (probability at 100 %), each against the
    // panel just above it.
    auto& panel = editor->mainPanel;
    expectTracksStandOutFromPanel(picture, *editor, panel);

    // The chord the pictures hold: its keys against the keys not held, and the sounding note's
    // mark against the strip (the lower part of a white key, clear of the black keys).
    auto& keyboard = editor->liveStrip.keyboard;
    const juce::Colour white(EditorColours::whiteKey);
    const juce::Colour sounding(EditorColours::soundingNote);
    int heldKeys = 0;
    int soundingKeys = 0;
    for (int note = LiveKeyboardComponent::lowestNote; note <= LiveKeyboardComponent::highestNote; ++note)
    {
        if (LiveKeyboardComponent::isBlackKey(note))
            continue;
        const auto key = keyboard.keyArea(note);
        const auto fill = dominantColour(
            picture,
            areaInEditor(*editor, keyboard,
                         key.withTrimmedTop(key.getHeight() * 0.7f).reduced(1.0f, 0.0f).toNearestInt()));
        SCOPED_TRACE(note);
        if (fill == sounding)
        {
            ++soundingKeys;
            const auto mark = areaInEditor(*editor, keyboard, keyboard.markArea(note).toNearestInt());
            EXPECT_GE(contrastRatio(dominantColour(picture, mark.reduced(1)),
                                    dominantColour(picture, mark.translated(mark.getWidth() * 2, 0))),
                      controlContrastFloor);
            continue;
        }
        if (fill != white)
        {
            ++heldKeys;
            EXPECT_GE(contrastRatio(fill, white), controlContrastFloor) << fill.toDisplayString(false);
        }
    }
    EXPECT_EQ(soundingKeys, 1);
    EXPECT_EQ(heldKeys, 2);

    // The arrows at the keyboard's ends, with no note beyond the keys, against the strip
    // beside them (the arrow column holds nothing else).
    const int arrowY = juce::roundToInt(keyboard.keyArea(60).getCentreY()) - 1;
    for (const int x : {4, keyboard.getWidth() - 6})
    {
        SCOPED_TRACE(x);
        const juce::Rectangle<int> arrow(x, arrowY, 3, 3);
        const auto arrowFill = dominantColour(picture, areaInEditor(*editor, keyboard, arrow));
        const auto strip = dominantColour(picture, areaInEditor(*editor, keyboard, arrow.translated(0, -20)));
        EXPECT_GE(contrastRatio(arrowFill, strip), controlContrastFloor)
            << arrowFill.toDisplayString(false) << " on " << strip.toDisplayString(false);
    }
}

TEST_F(EditorOnDesktop, EveryControlHasAnAccessibleNameAndATooltip)
{
    // Accessibility handlers exist only for components in a window.
    showEditorWindow();

    int controls = 0;
    forEachDescendant(*editor,
                      [&](juce::Component& component)
                      {
                          if (!isControl(component))
                              return;
                          ++controls;
                          SCOPED_TRACE(describe(component));
                          auto* tooltipClient = dynamic_cast<juce::TooltipClient*>(&component);
                          ASSERT_NE(tooltipClient, nullptr);
                          const auto tooltip = tooltipClient->getTooltip();
                          EXPECT_FALSE(tooltip.trim().isEmpty());

                          auto* handler = component.getAccessibilityHandler();
                          ASSERT_NE(handler, nullptr);
                          if (handler->getRole() == juce::AccessibilityRole::ignored)
                          {
                              // A part of a control (a slider's value box) that the framework
                              // leaves to the control around it.
                              auto* whole = component.getParentComponent();
                              ASSERT_TRUE(whole != nullptr && isControl(*whole));
                              return;
                          }
                          EXPECT_FALSE(accessibleName(component).trim().isEmpty());
                          // Screen readers offer the tooltip as the control's help.
                          EXPECT_EQ(handler->getHelp(), tooltip);
                      });

    // The header's menu, the algorithm band (3 + 4 + 6 for its three panels), the speed
    // box (a choice, 3 sliders and their 3 value boxes), 7 rows, 2 Pattern rows and Latch,
    // each slider with its value box.
    EXPECT_GE(controls, 1 + 3 + 4 + 6 + 7 + 14 + 4 + 1);

    // The live strip's indicators are operated by nobody, but read by everyone.
    for (auto* indicator : editor->liveStrip.getChildren())
    {
        SCOPED_TRACE(describe(*indicator));
        auto* tooltipClient = dynamic_cast<juce::TooltipClient*>(indicator);
        ASSERT_NE(tooltipClient, nullptr);
        EXPECT_FALSE(tooltipClient->getTooltip().trim().isEmpty());
        auto* handler = indicator->getAccessibilityHandler();
        ASSERT_NE(handler, nullptr);
        EXPECT_NE(handler->getRole(), juce::AccessibilityRole::ignored);
        EXPECT_FALSE(handler->getTitle().trim().isEmpty());
        EXPECT_EQ(handler->getHelp(), tooltipClient->getTooltip());
        EXPECT_FALSE(indicator->getWantsKeyboardFocus()) << "nothing to operate";
    }
}

TEST_F(EditorOnDesktop, AFocusRingSurroundsEveryFocusableControlWhileTheKeyboardIsInUse)
{
    showEditorWindow();
    auto& ring = editor->focusRing;
    ring.keyPressed(juce::KeyPress(juce::KeyPress::tabKey), editor.get()); // as Tab does

    // Each options panel, and each speed slider, in turn.
    const std::pair<int, int> views[] = {{0, 0}, {3, 1}, {4, 2}};
    int ringsSeen = 0;
    for (const auto& view : views)
    {
        // Named copies: a lambda cannot capture a structured binding before C++20.
        const int algorithm = view.first;
        const int speedType = view.second;
        settings().algorithm.getValue() = algorithm;
        setParameter(*settings().speedType, static_cast<float>(speedType));
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                return editor->algorithmPanel.getOptionsFor(algorithm)->isVisible() &&
                       editor->mainPanel.speedSliders.current == speedType;
            }));

        juce::Component::unfocusAllComponents();
        ASSERT_TRUE(pumpUntil([&] { return ring.getRingTarget() == nullptr; }));
        pumpMessages();
        const auto withoutRing = snapshotOf(*editor);

        std::vector<juce::Component*> focusable;
        forEachDescendant(*editor,
                          [&](juce::Component& component)
                          {
                              if (component.getWantsKeyboardFocus() && component.isShowing())
                                  focusable.push_back(&component);
                          });
        ASSERT_FALSE(focusable.empty());

        for (auto* control : focusable)
        {
            SCOPED_TRACE(describe(*control));
            control->grabKeyboardFocus();
            ASSERT_TRUE(pumpUntil([&] { return ring.getRingTarget() == control; }));
            const auto ringArea = ring.getRingArea();
            EXPECT_TRUE(ringArea.contains(areaInEditor(*editor, *control).withWidth(1)));
            EXPECT_GE(shareOfRingThatStandsOut(snapshotOf(*editor), withoutRing, ringArea,
                                               FocusRingComponent::ringThickness),
                      0.75);
            ++ringsSeen;
        }
    }
    EXPECT_GE(ringsSeen, 20);

    // A mouse press puts the ring away; the next key brings it back.
    ring.mouseDown(mouseEventAt(*editor, {1.0f, 1.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(ring.getRingTarget(), nullptr);
    ring.keyPressed(juce::KeyPress(juce::KeyPress::tabKey), editor.get());
    EXPECT_NE(ring.getRingTarget(), nullptr);
}
} // namespace noteweft
