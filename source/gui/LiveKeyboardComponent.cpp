/*
 * Draws a piano of 88 keys, from lowestNote to highestNote, placing every key by counting the
 * white keys to its left. show() stores the held notes and the sounding (lit) note and repaints
 * only when they change. paint() draws the white keys, then the black keys over them, then end
 * arrows for notes beyond the range, dots on keys the mouse holds down, and the sounding note's
 * mark. After setPlayable(), mouse presses turn into calls to the callback; pressedNote tracks a
 * plain press, keptDown tracks keys latched with a modifier, and releaseAllKeys and
 * pressKeptKeysAgain resend those keys.
 */
#include "gui/LiveKeyboardComponent.h"

#include "gui/EditorColours.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>

namespace noteweft
{

namespace
{
// A black key's width as a share of a white key's width, and its height as a share of the keys'
// height.
constexpr float blackKeyWidthShare = 0.6f;
constexpr float blackKeyHeightShare = 0.62f;

/** White keys from note 0 up to (not including) the note. */
int whiteKeysFromZero(int note) noexcept
{
    // Within an octave from C: the white keys below each of its twelve notes.
    constexpr int withinOctave[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    // The note must not be negative, because a negative note % 12 would index outside the table.
    // Note 21 (A0): 1 × 7 + withinOctave[9] = 12. Note 109: 9 × 7 + withinOctave[1] = 64.
    return note / 12 * 7 + withinOctave[note % 12];
}

/** White keys drawn left of the note's key. */
int whiteKeysBelow(int note) noexcept
{
    // Counts from A0, so note 21 gives 0 and note 109 gives 64 − 12 = 52, the number of white keys
    // drawn.
    return whiteKeysFromZero(note) - whiteKeysFromZero(LiveKeyboardComponent::lowestNote);
}

juce::String noteName(int note)
{
    // Middle C (60) is C4, as in most hosts.
    return juce::MidiMessage::getMidiNoteName(note, true, true, 4);
}
} // namespace

LiveKeyboardComponent::LiveKeyboardComponent()
{
    // Display only until setPlayable() is called: clicks pass through to the parent component.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

bool LiveKeyboardComponent::isBlackKey(int note) noexcept
{
    // The double modulo maps negative notes into 0–11 as well, so −1 gives 11, a white key. Pitch
    // classes 1, 3, 6, 8 and 10 are the sharps.
    switch (((note % 12) + 12) % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

void LiveKeyboardComponent::show(const std::bitset<128>& heldNotes, int litNote)
{
    // An out-of-range lit note is stored as −1, so the rest of the code only needs to test lit >=
    // 0.
    if (litNote < 0 || litNote > 127)
        litNote = -1;
    // The strip calls show() on every refresh, so an unchanged state costs no repaint.
    if (heldNotes == held && litNote == lit)
        return;
    held = heldNotes;
    lit = litNote;
    repaint();
}

void LiveKeyboardComponent::setPlayable(std::function<void(int, bool)> keyChanged)
{
    onKey = std::move(keyChanged);
    // Clicks are intercepted only while a callback exists; passing an empty function makes the
    // keyboard display only again.
    setInterceptsMouseClicks(isPlayable(), false);
    setMouseCursor(isPlayable() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

// Returns −1 outside the keys as well, including the arrows and the mark band.
int LiveKeyboardComponent::noteAt(juce::Point<float> position) const
{
    // The black keys lie over the white ones.
    for (const bool black : {true, false})
        for (int note = lowestNote; note <= highestNote; ++note)
            if (isBlackKey(note) == black && keyArea(note).contains(position))
                return note;
    return -1;
}

void LiveKeyboardComponent::setKey(int note, bool down)
{
    if (onKey)
        onKey(note, down);
    repaint();
}

void LiveKeyboardComponent::mouseDown(const juce::MouseEvent& event)
{
    const int note = noteAt(event.position);
    if (!isPlayable() || note < 0)
        return;
    // On a non-const bitset, auto deduces the std::bitset proxy reference, so assigning keptKey
    // below writes into keptDown itself. Declaring it as bool would lose both of those writes.
    auto keptKey = keptDown[std::size_t(note)];
    // A second click on a latched key releases it, whatever modifiers are held.
    if (keptKey)
    {
        keptKey = false;
        setKey(note, false);
        return;
    }
    setKey(note, true);
    // With a modifier the key stays down after mouseUp; without one, pressedNote records it so
    // mouseUp can let it go.
    if (event.mods.isShiftDown() || event.mods.isCommandDown() || event.mods.isCtrlDown())
        keptKey = true;
    else
        pressedNote = note;
}

void LiveKeyboardComponent::mouseUp(const juce::MouseEvent&)
{
    // Releases the note pressed at mouseDown, wherever the mouse is now. std::exchange clears
    // pressedNote before the callback runs.
    if (pressedNote >= 0)
        setKey(std::exchange(pressedNote, -1), false);
}

// The latched flag of each key is cleared before its note-off is sent.
void LiveKeyboardComponent::releaseAllKeys()
{
    if (pressedNote >= 0)
        setKey(std::exchange(pressedNote, -1), false);
    for (int note = 0; note < 128; ++note)
        if (keptDown[std::size_t(note)])
        {
            keptDown[std::size_t(note)] = false;
            setKey(note, false);
        }
}

// keptDown is left as it is: each latched key gets an up and then a down, so it sounds again and
// is still shown down.
void LiveKeyboardComponent::pressKeptKeysAgain()
{
    for (int note = 0; note < 128; ++note)
        if (keptDown[std::size_t(note)])
        {
            setKey(note, false);
            setKey(note, true);
        }
}

juce::Rectangle<float> LiveKeyboardComponent::keysBounds() const
{
    // Leaves the mark band at the bottom and an arrow's width plus 1 px on each side free for the
    // arrows.
    return getLocalBounds()
        .toFloat()
        .withTrimmedBottom(float(markHeight))
        .reduced(float(arrowWidth) + 1.0f, 0.0f);
}

float LiveKeyboardComponent::whiteKeyWidth() const
{
    // The width divided by whiteKeysBelow(109), which is 52, one share for each white key.
    return keysBounds().getWidth() / float(whiteKeysBelow(highestNote + 1));
}

juce::Rectangle<float> LiveKeyboardComponent::keyArea(int note) const
{
    // Returns an empty area for notes out of range, so noteAt never matches them.
    if (note < lowestNote || note > highestNote)
        return {};
    const auto keys = keysBounds();
    const float width = whiteKeyWidth();
    // For a black key this is the left edge of the next white key. Note 22 (A#0) has
    // whiteKeysBelow = 1, so it centres on the line between A0 and B0.
    const float left = keys.getX() + float(whiteKeysBelow(note)) * width;
    if (!isBlackKey(note))
        return {left, keys.getY(), width, keys.getHeight()};
    // A black key sits over the line between the white keys around it.
    const float blackWidth = width * blackKeyWidthShare;
    return {left - blackWidth * 0.5f, keys.getY(), blackWidth, keys.getHeight() * blackKeyHeightShare};
}

juce::Rectangle<float> LiveKeyboardComponent::markArea(int note) const
{
    // The band is markHeight − 1 = 6 px high. A note below or above the range puts its mark under
    // the arrow at that end.
    const auto band = getLocalBounds().toFloat().removeFromBottom(float(markHeight) - 1.0f);
    if (note < lowestNote)
        return band.withWidth(float(arrowWidth));
    if (note > highestNote)
        return band.withTrimmedLeft(band.getWidth() - float(arrowWidth));
    const auto key = keyArea(note);
    // At least 4 px wide, so the mark stays visible even on narrow black keys.
    const float width = juce::jmax(4.0f, key.getWidth());
    return band.withX(key.getCentreX() - width * 0.5f).withWidth(width);
}

juce::Colour LiveKeyboardComponent::heldColour() const
{
    return findColour(juce::Slider::thumbColourId).darker(0.5f);
}

void LiveKeyboardComponent::paint(juce::Graphics& g)
{
    const auto heldFill = heldColour();
    const juce::Colour sounding(EditorColours::soundingNote);
    // The sounding note's colour wins over the held colour, and held wins over the key's own
    // colour.
    const auto fillFor = [&](int note, juce::Colour unheld)
    { return note == lit ? sounding : (isHeld(note) ? heldFill : unheld); };

    // White keys first, the black keys over them.
    const juce::Colour white(EditorColours::whiteKey);
    const juce::Colour black(EditorColours::blackKey);
    for (int note = lowestNote; note <= highestNote; ++note)
        if (!isBlackKey(note))
        {
            const auto key = keyArea(note);
            g.setColour(fillFor(note, white));
            g.fillRect(key);
            g.setColour(black);
            // A 1 px black line at the right edge of each white key separates it from its
            // neighbour.
            g.drawVerticalLine(juce::roundToInt(key.getRight()) - 1, key.getY(), key.getBottom());
        }
    for (int note = lowestNote; note <= highestNote; ++note)
        if (isBlackKey(note))
        {
            const auto key = keyArea(note);
            g.setColour(black);
            g.fillRect(key);
            g.setColour(fillFor(note, black));
            // The fill is inset by 1 px at the sides and bottom, leaving a black outline; an
            // unheld black key is filled black and looks plain.
            g.fillRect(key.reduced(1.0f, 0.0f).withTrimmedBottom(1.0f));
        }

    // Notes beyond the keys: an arrow at that end, in the colour the key would have.
    const auto arrowAt = [&](bool below)
    {
        bool anyHeld = false;
        // Scans notes 0–20 for the left arrow and notes 109–127 for the right arrow.
        for (int note = below ? 0 : highestNote + 1; note < (below ? lowestNote : 128); ++note)
            anyHeld = anyHeld || isHeld(note);
        const bool litBeyond = below ? (lit >= 0 && lit < lowestNote) : lit > highestNote;
        const auto keys = keysBounds();
        // The tip lies at the outer edge and the base an arrow's width inward. The triangle is 2 ×
        // arrowWidth tall, centred on the keys.
        const float x = below ? 0.0f : float(getWidth() - arrowWidth);
        const float tip = below ? x : x + float(arrowWidth);
        const float base = below ? x + float(arrowWidth) : x;
        juce::Path arrow;
        arrow.addTriangle(tip, keys.getCentreY(), base, keys.getCentreY() - float(arrowWidth), base,
                          keys.getCentreY() + float(arrowWidth));
        g.setColour(litBeyond ? sounding : (anyHeld ? heldFill : juce::Colour(EditorColours::idleArrow)));
        g.fillPath(arrow);
    };
    arrowAt(true);
    arrowAt(false);

    // Keys down on this keyboard: a dot low on the key, in the other kind of key's colour.
    for (int note = lowestNote; note <= highestNote; ++note)
        if (isKeptDown(note) || note == pressedNote)
        {
            const auto key = keyArea(note);
            const float size = key.getWidth() * 0.6f;
            g.setColour(isBlackKey(note) ? white : black);
            // The dot's diameter is 60% of the key's width, and it sits 1.6 diameters above the
            // key's bottom.
            g.fillEllipse(key.getCentreX() - size * 0.5f, key.getBottom() - size * 1.6f, size, size);
        }

    // Painted last, so the mark sits on top. A lit note beyond the keys gets its mark under that
    // end's arrow.
    if (lit >= 0)
    {
        g.setColour(sounding);
        g.fillRoundedRectangle(markArea(lit), 1.5f);
    }
}

// Lists held notes across all 128, including those beyond the drawn keys.
juce::String LiveKeyboardComponent::describe() const
{
    juce::StringArray names;
    for (int note = 0; note < 128; ++note)
        if (isHeld(note))
            names.add(noteName(note));
    juce::String text =
        names.isEmpty() ? juce::String("Nothing held.") : "Held: " + names.joinIntoString(", ") + ".";
    if (lit >= 0)
        text << " Sounding: " << noteName(lit) << ".";
    return text;
}

std::unique_ptr<juce::AccessibilityHandler> LiveKeyboardComponent::createAccessibilityHandler()
{
    // Read-only: the screen reader gets describe(), and any value it sets is ignored.
    struct KeyboardValue : juce::AccessibilityTextValueInterface
    {
        explicit KeyboardValue(LiveKeyboardComponent& k) : keyboard(k) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return keyboard.describe(); }
        void setValueAsString(const juce::String&) override {}
        LiveKeyboardComponent& keyboard;
    };
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{std::make_unique<KeyboardValue>(*this)});
}
} // namespace noteweft
