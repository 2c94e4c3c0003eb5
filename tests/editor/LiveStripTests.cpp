// The live strip: a chord played through the processor shows on its keyboard with the note
// now sounding lit, MIDI arriving lights its light, and it names the tempo and the clock the
// arpeggio follows.

#include "EditorTestSupport.h"
#include "gui/EditorColours.h"

#include "ScriptedPlayHead.h"

#include <set>
#include <vector>

namespace noteweft
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

std::vector<int> heldKeysOf(const LiveKeyboardComponent& keyboard)
{
    std::vector<int> held;
    for (int note = 0; note < 128; ++note)
        if (keyboard.isHeld(note))
            held.push_back(note);
    return held;
}

/** The processor in a host that plays blocks at a steady tempo, the way the editor sees it. */
class LiveStrip : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        processor.prepareToPlay(sampleRate, blockSize);
        processor.setPlayHead(&playHead);
    }

    void TearDown() override
    {
        processor.setPlayHead(nullptr);
        EditorFixture::TearDown();
    }

    /** Plays one block with these messages at its start; keeps track of the note the output
        leaves sounding (the newest started and not yet ended, or -1). */
    void playBlock(std::initializer_list<juce::MidiMessage> messages = {})
    {
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent(message, 0);
        processor.processBlock(audio, midi);
        startedInBlock = -1;
        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            if (message.isNoteOn())
                sounding = startedInBlock = message.getNoteNumber();
            else if (message.isNoteOff() && message.getNoteNumber() == sounding)
                sounding = -1;
        }
        playHead.state.advance(blockSize, sampleRate);
    }

    LiveStripComponent& strip() { return editor->liveStrip; }

    testhost::ScriptedPlayHead playHead;
    juce::AudioBuffer<float> audio{2, blockSize};
    int sounding = -1;
    int startedInBlock = -1;
};
} // namespace

TEST_F(LiveStrip, SitsBelowTheStepLaneClearOfTheWindowsEdge)
{
    EXPECT_EQ(strip().getBounds(), juce::Rectangle<int>(625, editor->stepLane.getBottom() + 5, 610,
                                                        PluginEditor::liveStripHeight));
    EXPECT_EQ(editor->getHeight(), strip().getBottom() + 10);
    EXPECT_FALSE(strip().playButton.isVisible()) << "a plug-in's strip only shows";
    EXPECT_FALSE(strip().keyboard.isPlayable());
    EXPECT_FALSE(strip().tempoLabel.isEditable());
    // Light, keyboard and tempo side by side, none on top of another.
    EXPECT_LE(strip().midiLight.getRight(), strip().keyboard.getX());
    EXPECT_LE(strip().keyboard.getRight(), strip().tempoLabel.getX());
    EXPECT_EQ(strip().tempoLabel.getBottom(), strip().clockLabel.getY());
    // The piano's 88 keys each get a key wide enough to see.
    for (const int note : {LiveKeyboardComponent::lowestNote, 60, 61, LiveKeyboardComponent::highestNote})
        EXPECT_GE(strip().keyboard.keyArea(note).getWidth(), 4.0f) << note;
    EXPECT_TRUE(strip().keyboard.keyArea(LiveKeyboardComponent::lowestNote - 1).isEmpty());
}

TEST_F(LiveStrip, FollowsAChordPlayedThroughTheProcessorAndClearsWhenItIsReleased)
{
    playHead.state = testhost::TransportState::playingAt(0, sampleRate, 132.0);
    strip().refresh();
    EXPECT_TRUE(heldKeysOf(strip().keyboard).empty());
    EXPECT_EQ(strip().keyboard.getLitNote(), -1);
    EXPECT_FALSE(strip().midiLight.isLit()) << "nothing has arrived since the editor opened";

    const std::vector<int> chord{60, 64, 67};
    playBlock({juce::MidiMessage::noteOn(1, 60, juce::uint8(100)),
               juce::MidiMessage::noteOn(1, 64, juce::uint8(100)),
               juce::MidiMessage::noteOn(1, 67, juce::uint8(100))});
    strip().refresh();
    EXPECT_EQ(heldKeysOf(strip().keyboard), chord);
    EXPECT_TRUE(strip().midiLight.isLit());
    EXPECT_EQ(strip().tempoLabel.getText(), "132 BPM");
    EXPECT_EQ(strip().clockLabel.getText(), LiveStripComponent::hostClockText);

    // Four steps of 1/8 at 132 BPM: the lit key is the note the output leaves sounding.
    std::set<int> litNotes;
    int refreshesWithoutMidi = 0;
    for (int block = 1; block < 4 * 10910 / blockSize; ++block)
    {
        playBlock();
        strip().refresh();
        ++refreshesWithoutMidi;
        SCOPED_TRACE(block);
        EXPECT_EQ(heldKeysOf(strip().keyboard), chord);
        EXPECT_EQ(strip().keyboard.getLitNote(), sounding >= 0 ? sounding : startedInBlock);
        EXPECT_EQ(strip().midiLight.isLit(), refreshesWithoutMidi < LiveStripComponent::midiLightRefreshes);
        if (strip().keyboard.getLitNote() >= 0)
            litNotes.insert(strip().keyboard.getLitNote());
    }
    EXPECT_EQ(litNotes, std::set<int>(chord.begin(), chord.end())) << "every note of the chord played";

    // Letting go: the keys clear at once, the last note goes dark when its note-off is out.
    playBlock({juce::MidiMessage::noteOff(1, 60), juce::MidiMessage::noteOff(1, 64),
               juce::MidiMessage::noteOff(1, 67)});
    strip().refresh();
    EXPECT_TRUE(heldKeysOf(strip().keyboard).empty());
    EXPECT_TRUE(strip().midiLight.isLit()) << "note-offs are MIDI arriving too";
    for (int block = 0; block < 10910 / blockSize + 1; ++block)
        playBlock();
    strip().refresh();
    EXPECT_EQ(sounding, -1);
    EXPECT_EQ(strip().keyboard.getLitNote(), -1);
    EXPECT_EQ(strip().keyboard.describe(), "Nothing held.");
}

TEST_F(LiveStrip, NamesTheTempoAndTheClockTheArpeggioFollows)
{
    struct Case
    {
        const char* transport;
        testhost::TransportState state;
        const char* tempo;
        const char* clock;
    };
    const Case cases[] = {
        {"playing", testhost::TransportState::playingAt(0, sampleRate, 97.5), "97.5 BPM",
         LiveStripComponent::hostClockText},
        // Stopped, the free-running clock runs at the host's tempo.
        {"stopped", testhost::TransportState::stopped(133.3333), "133.33 BPM",
         LiveStripComponent::ownClockText},
        {"no answer", testhost::TransportState::noAnswer(), "120 BPM", LiveStripComponent::ownClockText},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.transport);
        playHead.state = c.state;
        playBlock();
        strip().refresh();
        EXPECT_EQ(strip().tempoLabel.getText(), c.tempo);
        EXPECT_EQ(strip().clockLabel.getText(), c.clock);
    }

    processor.setPlayHead(nullptr); // a host without a play head: the Standalone
    playBlock();
    strip().refresh();
    EXPECT_EQ(strip().tempoLabel.getText(), "120 BPM");
    EXPECT_EQ(strip().clockLabel.getText(), LiveStripComponent::ownClockText);
}

TEST(LiveStripText, TempoHasAtMostTwoDecimalsAndNoTrailingZeros)
{
    const std::pair<double, const char*> cases[] = {
        {120.0, "120 BPM"},   {97.5, "97.5 BPM"}, {133.3333, "133.33 BPM"}, {99.999, "100 BPM"},
        {60.05, "60.05 BPM"}, {0.0, "-- BPM"},    {std::nan(""), "-- BPM"},
    };
    for (const auto& [tempo, text] : cases)
        EXPECT_EQ(LiveStripComponent::tempoText(tempo), text) << tempo;
}

TEST(LiveKeyboard, ANoteBeyondTheKeysLightsTheArrowAtThatEndAndIsReadOut)
{
    LiveActivity activity;
    LiveStripComponent standalone(activity);
    standalone.setBounds(0, 0, 610, PluginEditor::liveStripHeight);
    auto& keyboard = standalone.keyboard;

    HeldNoteSet chord;
    chord.add(12);
    chord.add(60);
    activity.setHeldNotes(chord);
    activity.noteStarted(115);
    standalone.refresh();
    EXPECT_EQ(heldKeysOf(keyboard), (std::vector<int>{12, 60}));
    EXPECT_EQ(keyboard.getLitNote(), 115);
    EXPECT_EQ(keyboard.describe(), "Held: C0, C4. Sounding: G8.");

    // The mark of a note beyond the keys goes under the arrow at that end.
    const auto keys = keyboard.keyArea(LiveKeyboardComponent::highestNote);
    EXPECT_GT(keyboard.markArea(115).getX(), keys.getRight());
    EXPECT_LT(keyboard.markArea(12).getRight(), keyboard.keyArea(LiveKeyboardComponent::lowestNote).getX());

    const auto picture = keyboard.createComponentSnapshot(keyboard.getLocalBounds(), true, 1.0f);
    const auto arrowColour = [&](bool below)
    {
        const int x = below ? 2 : keyboard.getWidth() - 3;
        return picture.getPixelAt(x, int(keys.getCentreY()));
    };
    EXPECT_EQ(arrowColour(true), keyboard.heldColour());
    EXPECT_EQ(arrowColour(false), juce::Colour(EditorColours::soundingNote));

    // Ended, it goes dark once the strip has shown it.
    activity.noteEnded(115);
    standalone.refresh();
    EXPECT_EQ(keyboard.getLitNote(), -1);
}
} // namespace noteweft
