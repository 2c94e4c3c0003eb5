#include "gui/FocusRingComponent.h"

#include "gui/widgets/BoxComponent.h"

namespace noteweft
{

FocusRingComponent::FocusRingComponent(juce::Component& editorToWatch) : editor(editorToWatch)
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    setAccessible(false);
    setAlwaysOnTop(true);

    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener(this);
    desktop.addGlobalMouseListener(this);
}

FocusRingComponent::~FocusRingComponent()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener(this);
    desktop.removeFocusChangeListener(this);
    follow(nullptr);
}

juce::Component* FocusRingComponent::getRingTarget() const noexcept
{
    return keyboardInUse && target != nullptr && target->isShowing() ? target.getComponent() : nullptr;
}

juce::Rectangle<int> FocusRingComponent::getRingArea() const
{
    auto* control = getRingTarget();
    if (control == nullptr)
        return {};
    auto area = getLocalArea(control, focusedPartOf(*control)).expanded(ringGap + ringThickness);

    // A control at the edge of a framed box would have its ring drawn over the frame, where
    // it is lost: the ring stays inside the frame.
    for (auto* ancestor = control->getParentComponent(); ancestor != nullptr && ancestor != &editor;
         ancestor = ancestor->getParentComponent())
        if (auto* box = dynamic_cast<quillmark::BoxComponent*>(ancestor); box != nullptr && box->framed)
            area = area.getIntersection(getLocalArea(box, box->getContentArea()));
    return area;
}

juce::Colour FocusRingComponent::getRingColour() const
{
    return findColour(juce::Slider::thumbColourId);
}

juce::Rectangle<int> FocusRingComponent::focusedPartOf(juce::Component& control)
{
    // A toggle fills its whole cell, mostly with empty space: the ring goes round its box
    // and its text, laid out as the default look-and-feel draws them.
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
    {
        const float fontSize = juce::jmin(15.0f, static_cast<float>(toggle->getHeight()) * 0.75f);
        const float tickWidth = fontSize * 1.1f;
        const float textWidth = juce::Font(fontSize).getStringWidthFloat(toggle->getButtonText());
        const int width = juce::roundToInt(tickWidth + 10.0f + textWidth + 4.0f);
        return toggle->getLocalBounds().withWidth(juce::jmin(toggle->getWidth(), width));
    }
    return control.getLocalBounds();
}

void FocusRingComponent::paint(juce::Graphics& g)
{
    const auto area = getRingArea();
    if (area.isEmpty())
        return;
    g.setColour(getRingColour());
    g.drawRoundedRectangle(area.toFloat().reduced(ringThickness * 0.5f), 4.0f,
                           static_cast<float>(ringThickness));
}

bool FocusRingComponent::keyPressed(const juce::KeyPress&, juce::Component*)
{
    if (!keyboardInUse)
    {
        keyboardInUse = true;
        follow(juce::Component::getCurrentlyFocusedComponent());
    }
    return false; // only watches: the key goes on to the editor and the focus traversal
}

void FocusRingComponent::mouseDown(const juce::MouseEvent&)
{
    if (keyboardInUse)
    {
        keyboardInUse = false;
        repaint();
    }
}

void FocusRingComponent::globalFocusChanged(juce::Component* focusedComponent)
{
    follow(focusedComponent);
}

void FocusRingComponent::follow(juce::Component* focusedComponent)
{
    // Only the editor's own controls get a ring; focus elsewhere (a dialog, the host)
    // clears it.
    if (focusedComponent != nullptr && !editor.isParentOf(focusedComponent))
        focusedComponent = nullptr;

    if (target != focusedComponent)
    {
        if (target != nullptr)
            target->removeComponentListener(this);
        target = focusedComponent;
        if (target != nullptr)
            target->addComponentListener(this);
    }
    repaint();
}

void FocusRingComponent::componentMovedOrResized(juce::Component&, bool, bool)
{
    repaint();
}

void FocusRingComponent::componentVisibilityChanged(juce::Component&)
{
    repaint();
}

void FocusRingComponent::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    target = nullptr;
    repaint();
}
} // namespace noteweft
