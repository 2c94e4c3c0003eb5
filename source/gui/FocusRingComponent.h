#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** Draws a ring around the control of the editor that has keyboard focus, on top of the
    editor's panels, while the user works with the keyboard.

    The default look-and-feel shows keyboard focus on almost no control, so the ring is
    drawn by this one overlay rather than by each control. It appears once a key is pressed
    in the editor (Tab moves the focus) and goes away at the next mouse press, so clicking
    a control does not leave a ring behind. It takes no clicks and no focus of its own. */
class FocusRingComponent : public juce::Component,
                           public juce::KeyListener,
                           private juce::FocusChangeListener,
                           private juce::ComponentListener
{
public:
    /** Follows the focus among the descendants of `editorToWatch`, which must outlive this
        overlay and receive it as a key listener. */
    explicit FocusRingComponent(juce::Component& editorToWatch);
    ~FocusRingComponent() override;

    /** The control the ring is drawn around, or nullptr while none is. */
    juce::Component* getRingTarget() const noexcept;
    /** The ring's outer edge in this overlay's coordinates (empty while none is drawn): a
        little outside the control, but never over the frame of a box around it. */
    juce::Rectangle<int> getRingArea() const;

    /** The ring's colour: the look-and-feel's accent, which contrasts with the editor's
        backgrounds at 3:1 or more. */
    juce::Colour getRingColour() const;

    static constexpr int ringThickness = 2;
    /** Room between a control's edge and the ring, so the ring does not cover the control's
        own outline. */
    static constexpr int ringGap = 1;

    void paint(juce::Graphics& g) override;

    using juce::Component::keyPressed; // the overlay's own keys: the framework's default
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    void globalFocusChanged(juce::Component* focusedComponent) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;

    void follow(juce::Component* focusedComponent);
    /** The part of a control that the ring surrounds, in the control's own coordinates. */
    static juce::Rectangle<int> focusedPartOf(juce::Component& control);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> target;
    bool keyboardInUse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FocusRingComponent)
};
} // namespace noteweft
