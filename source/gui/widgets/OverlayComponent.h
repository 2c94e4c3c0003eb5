#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/** A stack of components of which exactly one is visible and fills the overlay.

    The overlay does not own the components: the owner keeps them as members and hands
    them over with add(). The first one added is shown; select() shows another. */
template <typename T> class OverlayComponent : public juce::Component
{
public:
    OverlayComponent() = default;
    /** Adds the components in this order, as add() does. */
    OverlayComponent(std::initializer_list<T*> stacked)
    {
        for (auto* component : stacked)
            add(*component);
    }
    ~OverlayComponent() override = default;

    void add(T& component)
    {
        components.add(&component);
        if (current < 0)
        {
            component.setVisible(true);
            current = components.size() - 1;
        }
        else
        {
            component.setVisible(false);
        }
        addChildComponent(component);
    }

    /** Shows only the component at this index. An index out of range, or the one already
        shown, changes nothing. */
    void select(int index)
    {
        if (index < 0 || index >= components.size() || index == current)
            return;

        current = index;
        for (int i = 0; i < components.size(); ++i)
            components[i]->setVisible(i == current);
        resized();
    }

    void resized() override
    {
        if (juce::isPositiveAndBelow(current, components.size()))
            components[current]->setBounds(0, 0, getWidth(), getHeight());
    }

    juce::Array<T*> components;
    int current = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OverlayComponent)
};
