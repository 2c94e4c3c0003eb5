#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <functional>

namespace noteweft
{

/** A small keyboard that shows the held or latched notes in the accent colour, the note now
    sounding lit, with a mark below its key that stands out from the panel. The keys are a
    piano's 88; a note beyond them lights an arrow at that end.

    It only shows, unless made playable (the Standalone's): then a press plays the key under
    the mouse until the button comes up; a press with Shift, Ctrl or Cmd leaves the key down,
    so a chord can be built with the mouse, and a second click on such a key lets it go. */
class LiveKeyboardComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int lowestNote = 21;   // A0
    static constexpr int highestNote = 108; // C8
    /** The band below the keys where the sounding note's mark goes. */
    static constexpr int markHeight = 7;
    static constexpr int arrowWidth = 7;

    LiveKeyboardComponent();

    /** Makes the keys playable; `keyChanged` receives each key going down or up. */
    void setPlayable(std::function<void(int note, bool down)> keyChanged);
    bool isPlayable() const noexcept { return onKey != nullptr; }
    /** The key under a point of this component, or -1. */
    int noteAt(juce::Point<float> position) const;
    /** Keys left down by a click with a modifier. */
    bool isKeptDown(int note) const { return note >= 0 && note < 128 && keptDown[std::size_t(note)]; }
    /** Lets every key that is down go, as when the editor closes. */
    void releaseAllKeys();
    /** Sends every key left down again, up and down: a transport start or stop lets go of
        the keys held, as in a host, while these are still shown down. */
    void pressKeptKeysAgain();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /** Shows these held notes and this lit note (-1: none); repaints only on a change. */
    void show(const std::bitset<128>& heldNotes, int litNote);

    bool isHeld(int note) const { return note >= 0 && note < 128 && held[std::size_t(note)]; }
    int getLitNote() const noexcept { return lit; }

    /** Where the note's key is drawn, or an empty area for a note beyond the keys. */
    juce::Rectangle<float> keyArea(int note) const;
    /** Where the mark of a sounding note goes: below its key, or under the arrow at the end
        beyond which it lies. */
    juce::Rectangle<float> markArea(int note) const;

    static bool isBlackKey(int note) noexcept;
    /** The colour of a held key: the scheme's accent, darkened to stand out at 3:1 from the
        white and the black keys alike. */
    juce::Colour heldColour() const;

    /** "Held: C3, E3, G3. Sounding: E3." for a screen reader. */
    juce::String describe() const;

    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::Rectangle<float> keysBounds() const;
    float whiteKeyWidth() const;

    void setKey(int note, bool down);

    std::bitset<128> held;
    int lit = -1;
    std::function<void(int, bool)> onKey;
    std::bitset<128> keptDown;
    int pressedNote = -1; // down while the mouse button is

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LiveKeyboardComponent)
};
} // namespace noteweft
