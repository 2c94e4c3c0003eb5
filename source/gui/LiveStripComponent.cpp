/*
 * Shows the live state: a MIDI activity light, the keyboard, and a column with the tempo and the
 * clock. A timer started at refreshesPerSecond drives refresh(). Each refresh reads a LiveActivity
 * snapshot and compares its counters with those seen last time, which is how it detects new notes
 * and MIDI messages. When StandaloneControls is active, the strip also adds a play button, an
 * editable tempo and a playable keyboard that feeds controls.keys. A no-audio banner appears when
 * blocksProcessed stops advancing; otherwise the tempo and clock follow the host's values from the
 * snapshot.
 */
#include "gui/LiveStripComponent.h"

#include "gui/EditorColours.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

namespace
{
constexpr const char* midiLightTooltip = "Lights up while MIDI arrives: the keys you play and every other "
                                         "message from the host or the MIDI input.";
constexpr const char* keyboardTooltip =
    "The notes held or latched (blue) and the note the arpeggio sounds now (amber, marked below its key). "
    "An arrow at either end stands for notes beyond the keys shown.";
constexpr const char* tempoTooltip =
    "The tempo the arpeggio follows: the host's while its transport plays; while it is stopped, "
    "Noteweft's own clock, at the host's tempo (120 BPM when the host gives none).";
constexpr const char* playableKeyboardTooltip =
    "Click and hold a key to play it; Shift-click (or Ctrl-click) leaves a key down, so you can "
    "build a chord, and a second click lets it go. Blue: the notes held or latched; amber: the "
    "note the arpeggio sounds now.";
constexpr const char* tempoFieldTooltip =
    "The tempo of Noteweft's own transport: click and type a number of beats per minute (20 to 300).";
constexpr const char* playButtonTooltip =
    "Starts Noteweft's own transport from the first bar, or stops it; while it is stopped the "
    "arpeggio runs on its own clock at this tempo.";
constexpr const char* positionTooltip = "Where Noteweft's own transport is: bar and beat.";
constexpr const char* playText = "Play";
constexpr const char* stopText = "Stop";
constexpr int gap = 4;
constexpr int keyboardMaximumHeight = 84;
constexpr int tempoRowHeight = 28;
} // namespace

LiveStripComponent::LiveStripComponent(const LiveActivity& activity, StandaloneControls standalone)
    : live(activity), controls(standalone)
{
    midiLight.setTitle("MIDI input");
    midiLight.setTooltip(midiLightTooltip);
    midiLight.setHelpText(midiLightTooltip);
    addAndMakeVisible(midiLight);

    keyboard.setTitle("Notes playing");
    keyboard.setTooltip(keyboardTooltip);
    keyboard.setHelpText(keyboardTooltip);
    addAndMakeVisible(keyboard);

    tempoLabel.setFont(juce::Font(15.0f, juce::Font::bold));
    tempoLabel.setJustificationType(juce::Justification::centredRight);
    clockLabel.setFont(juce::Font(12.5f));
    clockLabel.setJustificationType(juce::Justification::centredRight);
    for (auto* label : {&tempoLabel, &clockLabel})
    {
        label->setTooltip(tempoTooltip);
        addAndMakeVisible(*label);
    }
    tempoLabel.setTitle("Tempo");
    clockLabel.setTitle("Clock");

    noAudioBanner.setText(noAudioText, juce::dontSendNotification);
    noAudioBanner.setTitle("Audio device");
    noAudioBanner.setFont(juce::Font(15.0f, juce::Font::bold));
    noAudioBanner.setJustificationType(juce::Justification::centred);
    noAudioBanner.setColour(juce::Label::backgroundColourId, juce::Colour(EditorColours::warningBanner));
    noAudioBanner.setColour(juce::Label::textColourId, juce::Colours::white);
    noAudioBanner.setTooltip(noAudioText);

    // A plug-in's strip has neither: the host runs the transport and the audio.
    if (controls.isActive())
    {
        addAndMakeVisible(playButton);
        addChildComponent(noAudioBanner);

        // The lambda captures controls.keys itself rather than this.
        keyboard.setPlayable(
            [keys = controls.keys](int note, bool down)
            {
                if (down)
                    keys->press(note);
                else
                    keys->release(note);
            });
        keyboard.setTooltip(playableKeyboardTooltip);
        keyboard.setHelpText(playableKeyboardTooltip);

        tempoLabel.setEditable(true);
        tempoLabel.setTooltip(tempoFieldTooltip);
        tempoLabel.setHelpText(tempoFieldTooltip);
        tempoLabel.setWantsKeyboardFocus(true);
        // Runs when the typed text is committed; typedTempo always rewrites the label afterwards.
        tempoLabel.onTextChange = [this] { typedTempo(); };
        clockLabel.setTooltip(positionTooltip);

        playButton.setTitle("Play or stop");
        playButton.setTooltip(playButtonTooltip);
        playButton.setClickingTogglesState(true);
        // The toggle state has already flipped by the time onClick runs. Latched keys are resent
        // because starting or stopping the transport lets go of held keys. Refreshing here updates
        // the button text without waiting for the timer.
        playButton.onClick = [this]
        {
            controls.transport->setPlaying(playButton.getToggleState());
            keyboard.pressKeptKeysAgain();
            refreshStandalone();
        };
        // The baseline for the no-audio count, so blocks processed before the editor opened are
        // not counted as new.
        blocksSeen = controls.blocksProcessed->load(std::memory_order_relaxed);
    }

    // What happened before the editor opened does not light anything.
    const auto now = live.read();
    notesStartedSeen = now.notesStarted;
    midiSeen = now.midiMessagesArrived;
    refresh();
    startTimerHz(refreshesPerSecond);
}

LiveStripComponent::~LiveStripComponent()
{
    // Keys left down on the screen would otherwise sound on with no way to let them go.
    keyboard.releaseAllKeys();
}

juce::String LiveStripComponent::positionText(double quarterNotes)
{
    // Four beats to a bar, counted from bar 1, beat 1: 9.5 quarter notes gives beat 9, so "bar
    // 3.2". A negative position counts as 0, giving "bar 1.1".
    const auto beats = juce::int64(std::floor(std::max(0.0, quarterNotes)));
    return "bar " + juce::String(beats / 4 + 1) + "." + juce::String(beats % 4 + 1);
}

void LiveStripComponent::typedTempo()
{
    // "120 BPM" becomes "120"; text without "BPM" is kept whole. Only digits and dots are
    // accepted, with at least one digit; anything else leaves the tempo unchanged.
    const auto typed = tempoLabel.getText().upToFirstOccurrenceOf("BPM", false, true).trim();
    if (typed.containsOnly("0123456789.") && typed.containsAnyOf("0123456789"))
        controls.transport->setTempo(typed.getDoubleValue());
    // The label always goes back to the transport's tempo, formatted, so rejected text disappears.
    tempoLabel.setText(tempoText(controls.transport->getTempo()), juce::dontSendNotification);
}

void LiveStripComponent::refreshStandalone()
{
    auto& transport = *controls.transport;
    const bool playing = transport.isPlaying();
    playButton.setToggleState(playing, juce::dontSendNotification);
    playButton.setButtonText(playing ? stopText : playText);

    const auto blocks = controls.blocksProcessed->load(std::memory_order_relaxed);
    // The count resets to 0 whenever a new block has been processed, and otherwise grows up to
    // refreshesWithoutAudio and stays there. The banner shows once that many refreshes pass in a
    // row without a block.
    refreshesSinceBlock = blocks != blocksSeen ? 0 : std::min(refreshesSinceBlock + 1, refreshesWithoutAudio);
    blocksSeen = blocks;
    noAudioBanner.setVisible(refreshesSinceBlock >= refreshesWithoutAudio);

    // The tempo typed shows at once, before a block has followed it.
    const auto tempo = tempoText(transport.getTempo());
    // The label is not overwritten while the user is typing in it.
    if (!tempoLabel.isBeingEdited() && tempoLabel.getText() != tempo)
        tempoLabel.setText(tempo, juce::dontSendNotification);
    const juce::String clock =
        playing ? positionText(transport.getPositionInQuarterNotes()) : juce::String(ownClockText);
    if (clockLabel.getText() != clock)
        clockLabel.setText(clock, juce::dontSendNotification);
}

juce::String LiveStripComponent::tempoText(double quarterNotesPerMinute)
{
    // A non-finite, zero or negative tempo shows as "-- BPM".
    if (!std::isfinite(quarterNotesPerMinute) || quarterNotesPerMinute <= 0.0)
        return "-- BPM";
    auto number = juce::String(quarterNotesPerMinute, 2);
    // 120.00 becomes "120" and 97.50 becomes "97.5". Zeros are trimmed only after a dot, so "100"
    // keeps its zeros.
    if (number.containsChar('.'))
        number = number.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return number + " BPM";
}

void LiveStripComponent::refresh()
{
    const auto now = live.read();

    // A note that started and ended since the last refresh is still shown, for one refresh.
    int litNote = now.soundingNote;
    // Without this fallback, a note shorter than one refresh would never light.
    if (litNote < 0 && now.notesStarted != notesStartedSeen)
        litNote = now.lastStartedNote;
    notesStartedSeen = now.notesStarted;
    keyboard.show(now.heldNotes, litNote);

    // After the last message, the light stays on for midiLightRefreshes refreshes.
    if (now.midiMessagesArrived != midiSeen)
        midiLightLeft = midiLightRefreshes;
    else if (midiLightLeft > 0)
        --midiLightLeft;
    midiSeen = now.midiMessagesArrived;
    midiLight.setLit(midiLightLeft > 0);

    // The Standalone shows its own transport instead of the snapshot's tempo and clock.
    if (controls.isActive())
    {
        refreshStandalone();
        return;
    }
    const auto tempo = tempoText(now.tempo);
    const juce::String clock = now.followsHostTransport ? hostClockText : ownClockText;
    // Text is set only when it changes, so an unchanged value does not repaint on each refresh.
    if (tempoLabel.getText() != tempo)
        tempoLabel.setText(tempo, juce::dontSendNotification);
    if (clockLabel.getText() != clock)
        clockLabel.setText(clock, juce::dontSendNotification);
}

void LiveStripComponent::resized()
{
    auto area = getLocalBounds();
    auto tempoColumn = area.removeFromRight(tempoColumnWidth);
    // The banner covers what cannot work without audio: the light and the keys.
    noAudioBanner.setBounds(area.withSizeKeepingCentre(area.getWidth(), std::min(area.getHeight(), 56)));
    // The banner is placed before the light takes its column, so it spans both the light and the
    // keys.
    midiLight.setBounds(area.removeFromLeft(lightColumnWidth));
    // The keys are inset by gap horizontally and 2 px vertically, then capped at 84 px high and
    // centred.
    const auto keys = area.reduced(gap, 2);
    keyboard.setBounds(
        keys.withSizeKeepingCentre(keys.getWidth(), std::min(keys.getHeight(), keyboardMaximumHeight)));

    // The tempo, the Standalone's play button, and the clock, one under another in the middle.
    const int rows = playButton.isVisible() ? 3 : 2;
    tempoColumn = tempoColumn.withSizeKeepingCentre(tempoColumn.getWidth(),
                                                    std::min(tempoColumn.getHeight(), rows * tempoRowHeight));
    tempoLabel.setBounds(tempoColumn.removeFromTop(tempoRowHeight));
    if (playButton.isVisible())
        playButton.setBounds(tempoColumn.removeFromTop(tempoRowHeight).reduced(8, 2));
    // The clock takes whatever height is left in the column.
    clockLabel.setBounds(tempoColumn);
}
} // namespace noteweft
