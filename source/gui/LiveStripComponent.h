#pragma once

#include "engine/LiveActivity.h"
#include "gui/LiveKeyboardComponent.h"
#include "gui/MidiLightComponent.h"
#include "plugin/StandaloneControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace noteweft
{

/** The strip that shows what plays: a light for MIDI arriving, the held or latched chord with
    the sounding note lit on a small keyboard, and the tempo the arpeggio follows with the
    clock it comes from. A timer reads the engine's published activity; nothing here reaches
    into the audio thread.

    In the Standalone it also plays: its keys are playable, the tempo can be typed, a button
    starts and stops its own transport, and a banner says so when no audio device runs (the
    block count stands still). */
class LiveStripComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int refreshesPerSecond = 30;
    /** How many refreshes the MIDI light stays lit after MIDI arrived: long enough to be
        seen for a single message. */
    static constexpr int midiLightRefreshes = 5;
    static constexpr int lightColumnWidth = 104; // as the step lane's label column
    static constexpr int tempoColumnWidth = 96;

    /** How long the block count may stand still before the banner shows. */
    static constexpr int refreshesWithoutAudio = refreshesPerSecond;

    explicit LiveStripComponent(const LiveActivity& activity, StandaloneControls standalone = {});
    ~LiveStripComponent() override;

    /** Reads the activity and shows it; the timer calls it. */
    void refresh();

    /** "120 BPM", "97.5 BPM": the tempo with at most two decimals, trailing zeros left out. */
    static juce::String tempoText(double quarterNotesPerMinute);

    void resized() override;

    MidiLightComponent midiLight;
    LiveKeyboardComponent keyboard;
    juce::Label tempoLabel;
    juce::Label clockLabel;
    /** The Standalone's; hidden in a plug-in. */
    juce::TextButton playButton;
    juce::Label noAudioBanner;

    static constexpr const char* hostClockText = "host transport";
    static constexpr const char* ownClockText = "own clock";
    static constexpr const char* noAudioText =
        "No audio device: Noteweft is not running. Options > Audio/MIDI Settings";

    /** "bar 3.2": where the Standalone's transport is, bar and beat counted from 1 in 4/4. */
    static juce::String positionText(double quarterNotes);

private:
    void timerCallback() override { refresh(); }

    void typedTempo();
    void refreshStandalone();

    const LiveActivity& live;
    const StandaloneControls controls;
    std::uint32_t blocksSeen = 0;
    int refreshesSinceBlock = 0;
    std::uint32_t notesStartedSeen = 0;
    std::uint32_t midiSeen = 0;
    int midiLightLeft = 0; // refreshes the light stays lit

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LiveStripComponent)
};
} // namespace noteweft
