#include "gui/LiveStripComponent.h"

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
constexpr int gap = 4;
} // namespace

LiveStripComponent::LiveStripComponent(const LiveActivity& activity) : live(activity)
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

    // What happened before the editor opened does not light anything.
    const auto now = live.read();
    notesStartedSeen = now.notesStarted;
    midiSeen = now.midiMessagesArrived;
    refresh();
    startTimerHz(refreshesPerSecond);
}

LiveStripComponent::~LiveStripComponent() = default;

juce::String LiveStripComponent::tempoText(double quarterNotesPerMinute)
{
    if (!std::isfinite(quarterNotesPerMinute) || quarterNotesPerMinute <= 0.0)
        return "-- BPM";
    auto number = juce::String(quarterNotesPerMinute, 2);
    if (number.containsChar('.'))
        number = number.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return number + " BPM";
}

void LiveStripComponent::refresh()
{
    const auto now = live.read();

    // A note that started and ended since the last refresh is still shown, for one refresh.
    int litNote = now.soundingNote;
    if (litNote < 0 && now.notesStarted != notesStartedSeen)
        litNote = now.lastStartedNote;
    notesStartedSeen = now.notesStarted;
    keyboard.show(now.heldNotes, litNote);

    if (now.midiMessagesArrived != midiSeen)
        midiLightLeft = midiLightRefreshes;
    else if (midiLightLeft > 0)
        --midiLightLeft;
    midiSeen = now.midiMessagesArrived;
    midiLight.setLit(midiLightLeft > 0);

    const auto tempo = tempoText(now.tempo);
    const juce::String clock = now.followsHostTransport ? hostClockText : ownClockText;
    if (tempoLabel.getText() != tempo)
        tempoLabel.setText(tempo, juce::dontSendNotification);
    if (clockLabel.getText() != clock)
        clockLabel.setText(clock, juce::dontSendNotification);
}

void LiveStripComponent::resized()
{
    auto area = getLocalBounds();
    midiLight.setBounds(area.removeFromLeft(lightColumnWidth));
    auto tempoColumn = area.removeFromRight(tempoColumnWidth);
    tempoLabel.setBounds(tempoColumn.removeFromTop(tempoColumn.getHeight() / 2));
    clockLabel.setBounds(tempoColumn);
    keyboard.setBounds(area.reduced(gap, 2));
}
} // namespace noteweft
