// The Standalone plays without MIDI hardware or a host: its on-screen keys reach the engine
// as MIDI would, its own transport is a play head the engine follows as a host's, and a banner
// says when no audio device runs. A plug-in's strip stays a display.

#include "EditorTestSupport.h"
#include "gui/EditorColours.h"

#include <set>
#include <vector>

namespace noteweft
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

/** A processor made as the Standalone makes it, with its editor open. */
class Standalone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay(sampleRate, blockSize);
        editor.reset(dynamic_cast<PluginEditor*>(processor.createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
    }

    LiveStripComponent& strip() { return editor->liveStrip; }
    LiveKeyboardComponent& keyboard() { return strip().keyboard; }

    /** A press (and, unless `hold`, a release) on the key, as the mouse gives them. */
    void clickKey(int note, juce::ModifierKeys extra = {}, bool release = true)
    {
        const auto centre =
            keyboard().keyArea(note).getCentre().withY(keyboard().keyArea(note).getBottom() - 3.0f);
        ASSERT_EQ(keyboard().noteAt(centre), note);
        const auto mods = extra.withFlags(juce::ModifierKeys::leftButtonModifier);
        keyboard().mouseDown(mouseEventAt(keyboard(), centre, mods));
        if (release)
            keyboard().mouseUp(mouseEventAt(keyboard(), centre, extra));
    }

    /** Plays blocks for this long; returns the note-ons that came out. */
    std::vector<int> play(double seconds)
    {
        std::vector<int> started;
        for (int samples = 0; samples < int(seconds * sampleRate); samples += blockSize)
        {
            juce::MidiBuffer midi;
            processor.processBlock(audio, midi);
            for (const auto event : midi)
                if (event.getMessage().isNoteOn())
                    started.push_back(event.getMessage().getNoteNumber());
        }
        return started;
    }

    ScopedUserFolder userFolder;
    PluginProcessor processor{true};
    std::unique_ptr<PluginEditor> editor;
    juce::AudioBuffer<float> audio{2, blockSize};
};
} // namespace

TEST_F(Standalone, KeysShiftClickedOnTheScreenSoundTheArpeggio)
{
    ASSERT_TRUE(keyboard().isPlayable());
    for (const int note : {60, 64, 67})
        clickKey(note, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(keyboard().isKeptDown(60) && keyboard().isKeptDown(64) && keyboard().isKeptDown(67));

    // One second of 1/8 at 120 BPM on the own clock: four steps, through the chord.
    const auto notes = play(1.0);
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(std::set<int>(notes.begin(), notes.end()), (std::set<int>{60, 64, 67}));
    strip().refresh();
    EXPECT_TRUE(keyboard().isHeld(60) && keyboard().isHeld(64) && keyboard().isHeld(67));

    // A second click lets a key go; the arpeggio goes on with the other two.
    clickKey(64);
    EXPECT_FALSE(keyboard().isKeptDown(64));
    play(0.1);
    const auto twoNotes = play(1.0);
    EXPECT_EQ(std::set<int>(twoNotes.begin(), twoNotes.end()), (std::set<int>{60, 67}));

    // A plain click holds the key only while the button is down.
    clickKey(72, {}, false);
    EXPECT_FALSE(keyboard().isKeptDown(72));
    play(0.05);
    strip().refresh();
    EXPECT_TRUE(keyboard().isHeld(72));
    keyboard().mouseUp(mouseEventAt(keyboard(), {}, {}));
    play(0.05);
    strip().refresh();
    EXPECT_FALSE(keyboard().isHeld(72));

    // Closing the editor lets every key on the screen go.
    editor.reset();
    play(0.05);
    EXPECT_TRUE(play(1.0).empty());
}

TEST_F(Standalone, PlayMovesTheOwnTransportWhichTheEngineFollowsAsAHostsAndStopHaltsIt)
{
    auto& transport = *processor.standaloneControls().transport;
    auto& button = strip().playButton;
    ASSERT_TRUE(button.isVisible());
    EXPECT_EQ(button.getButtonText(), "Play");

    // A typed tempo sets the transport's, within its range.
    const std::pair<const char*, const char*> typed[] = {{"90", "90 BPM"},
                                                         {"132.5 BPM", "132.5 BPM"},
                                                         {"fast", "132.5 BPM"},
                                                         {"1000", "300 BPM"},
                                                         {"100", "100 BPM"}};
    for (const auto& [text, shown] : typed)
    {
        strip().tempoLabel.setText(text, juce::sendNotificationSync);
        EXPECT_EQ(strip().tempoLabel.getText(), shown) << text;
    }
    EXPECT_EQ(transport.getTempo(), 100.0);

    button.triggerClick();
    pumpMessages();
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_EQ(button.getButtonText(), "Stop");
    play(1.2); // two beats at 100 BPM, and some
    strip().refresh();
    EXPECT_NEAR(transport.getPositionInQuarterNotes(), 2.0, 0.05);
    EXPECT_EQ(strip().clockLabel.getText(),
              LiveStripComponent::positionText(transport.getPositionInQuarterNotes()));
    EXPECT_TRUE(processor.getLiveActivity().read().followsHostTransport) << "a play head like a host's";
    EXPECT_EQ(processor.getLiveActivity().read().tempo, 100.0);

    // With a chord held, the notes start on the transport's grid of 1/8: every 14400 samples.
    for (const int note : {60, 64, 67})
        clickKey(note, juce::ModifierKeys::shiftModifier);
    std::vector<juce::int64> starts;
    juce::int64 sample = 0;
    for (int block = 0; block < 200; ++block, sample += blockSize)
    {
        juce::MidiBuffer midi;
        processor.processBlock(audio, midi);
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                starts.push_back(sample + event.samplePosition);
    }
    ASSERT_GE(starts.size(), 4u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 14400) << i;

    button.triggerClick();
    pumpMessages();
    EXPECT_FALSE(transport.isPlaying());
    // The keys shown down still play, on the own clock now.
    const auto afterStop = play(1.0);
    EXPECT_EQ(std::set<int>(afterStop.begin(), afterStop.end()), (std::set<int>{60, 64, 67}));
    play(0.1);
    const auto stoppedAt = transport.getPositionInQuarterNotes();
    play(1.0);
    EXPECT_EQ(transport.getPositionInQuarterNotes(), stoppedAt);
    strip().refresh();
    EXPECT_EQ(button.getButtonText(), "Play");
    EXPECT_EQ(strip().clockLabel.getText(), LiveStripComponent::ownClockText);
    EXPECT_FALSE(processor.getLiveActivity().read().followsHostTransport);

    // A new start begins at the song's start.
    button.triggerClick();
    pumpMessages();
    play(0.01);
    EXPECT_LT(transport.getPositionInQuarterNotes(), 0.1);
}

TEST_F(Standalone, ABannerSaysWhenNoAudioDeviceRuns)
{
    auto& banner = strip().noAudioBanner;
    EXPECT_EQ(banner.getText(), "No audio device: Noteweft is not running. Options > Audio/MIDI Settings");
    for (int i = 0; i < LiveStripComponent::refreshesWithoutAudio; ++i)
        strip().refresh();
    EXPECT_TRUE(banner.isVisible()) << "no block for a second";
    EXPECT_GE(contrastRatio(banner.findColour(juce::Label::textColourId),
                            banner.findColour(juce::Label::backgroundColourId)),
              4.5);

    play(0.01);
    strip().refresh();
    EXPECT_FALSE(banner.isVisible()) << "blocks come: the device runs";
}

TEST_F(EditorFixture, APlugInsStripOnlyShows)
{
    EXPECT_FALSE(processor.runsStandalone());
    EXPECT_FALSE(processor.standaloneControls().isActive());
    auto& strip = editor->liveStrip;
    EXPECT_FALSE(strip.keyboard.isPlayable());
    EXPECT_FALSE(strip.playButton.isVisible());
    for (int i = 0; i < LiveStripComponent::refreshesWithoutAudio + 1; ++i)
        strip.refresh();
    EXPECT_FALSE(strip.noAudioBanner.isVisible()) << "a host runs the plug-in when it likes";
}

TEST(StandaloneText, ThePositionIsBarAndBeatCountedFromOne)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "bar 1.1"}, {1.999, "bar 1.2"}, {2.0, "bar 1.3"}, {5.5, "bar 2.2"}, {-1.0, "bar 1.1"}};
    for (const auto& [quarterNotes, text] : cases)
        EXPECT_EQ(LiveStripComponent::positionText(quarterNotes), text) << quarterNotes;
}

TEST(OnScreenKeys, AFullQueueDropsAPressAndItsReleaseAndNothingElse)
{
    OnScreenKeys keys;
    for (int i = 0; i < OnScreenKeys::capacity - 1; ++i)
        ASSERT_TRUE(i % 2 == 0 ? keys.press(40) : keys.release(40));
    // The framework's FIFO holds one less than its size.
    EXPECT_FALSE(keys.press(60));
    EXPECT_TRUE(keys.release(60)) << "the release of a dropped press is dropped too";
    EXPECT_FALSE(keys.press(128));

    juce::MidiBuffer midi;
    keys.addTo(midi);
    EXPECT_EQ(midi.getNumEvents(), OnScreenKeys::capacity - 1);
    EXPECT_TRUE(keys.isEmpty());
    for (const auto event : midi)
        EXPECT_NE(event.getMessage().getNoteNumber(), 60);

    EXPECT_TRUE(keys.press(60));
    EXPECT_TRUE(keys.release(60));
    juce::MidiBuffer next;
    keys.addTo(next);
    ASSERT_EQ(next.getNumEvents(), 2);
    EXPECT_TRUE((*next.begin()).getMessage().isNoteOn());
}
} // namespace noteweft
