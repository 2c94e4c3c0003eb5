#pragma once

#include "MidiEvent.h"
#include "ScriptedPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace noteweft
{

/** A small plug-in host for tests and tools: it loads a built bundle through JUCE's own
    plug-in hosting, exactly as a DAW would, and drives it block by block with a scriptable
    play head and MIDI, recording the MIDI that comes out with its sample positions. */
namespace testhost
{
/** The IDs of the plug-in's own parameters, in the order of its parameter list: the order in
    which VST3 hosting numbers them. */
const juce::StringArray& pluginParameterIds();

class HostedPlugin
{
public:
    /** The Noteweft VST3 bundle of this build tree (or $NOTEWEFT_VST3 when set). */
    static juce::File defaultBundle();

    /** The Noteweft LV2 bundle of this build tree (or $NOTEWEFT_LV2 when set). */
    static juce::File defaultLv2Bundle();

    /** The file JUCE's hosting is given for a bundle. On Windows that is the module inside a
        VST3 bundle, and a Unix path (a build running under Wine) names the same file on drive Z:. */
    static juce::File loadableFile(const juce::String& bundlePath);

    /** Loads a VST3 or LV2 bundle (the format is taken from the extension); on failure returns
        nothing and fills `error`. */
    static std::unique_ptr<HostedPlugin> load(const juce::File& bundle, juce::String& error);
    static std::unique_ptr<HostedPlugin> load(const juce::File& bundle);

    ~HostedPlugin();

    juce::AudioPluginInstance& plugin() noexcept { return *instance; }
    const juce::PluginDescription& description() const noexcept { return pluginDescription; }

    void prepare(double sampleRate, int maximumBlockSize);
    void release();
    double getSampleRate() const noexcept { return sampleRate; }

    /** The play head the plug-in sees; `usePlayHead(false)` hands it none at all. */
    ScriptedPlayHead playHead;
    void usePlayHead(bool shouldUse);

    /** Process in 64-bit samples instead of 32-bit (only where the plug-in supports it). */
    bool useDoublePrecision = false;

    /** Processes one block of `numSamples` with the given input events (block-relative
        positions) and returns what the plug-in put out, block-relative. */
    std::vector<MidiEvent> processBlock(int numSamples, const std::vector<MidiEvent>& input = {});

    /** Processes one block that starts `blockStart` samples into a passage, with the given
        input events (block-relative), and appends what the plug-in put out to `output`, its
        positions counted from the passage's start. */
    void playBlock(std::int64_t blockStart, int numSamples, const std::vector<MidiEvent>& input,
                   std::vector<MidiEvent>& output);

    /** Processes one block with the events in `midi` (block-relative) and leaves what the
        plug-in put out in it. Allocates nothing once the buffer has grown. */
    void processBlock(int numSamples, juce::MidiBuffer& midi);

    /** The host parameter with this ID (the plug-in's own, not the wrapper's extras). */
    juce::AudioProcessorParameter* findParameter(const juce::String& id) const;
    void setParameterNormalised(const juce::String& id, float normalisedValue);

    /** The host's own state block for the instance (JUCE's hosting wraps the plug-in's). */
    juce::MemoryBlock getState();
    void setState(const juce::MemoryBlock& state);

    /** The plug-in's own state block, as a DAW stores it: read and written through the VST3
        component's state interface, or through the LV2 state property that JUCE's LV2
        wrapper keeps it in. Empty when the instance has none. */
    juce::MemoryBlock getPluginState();
    void setPluginState(const juce::MemoryBlock& pluginState);

private:
    HostedPlugin() = default;

    std::unique_ptr<juce::AudioPluginFormatManager> formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription pluginDescription;
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    juce::AudioBuffer<float> floatBuffer;
    juce::AudioBuffer<double> doubleBuffer;
    juce::MidiBuffer midi;
};

/** A passage to play: a steady tempo and time signature, the transport playing (with the
    position advancing from `startPpq`) or stopped, and input events at sample positions counted
    from the passage's start. */
struct Passage
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = true;
    double startPpq = 0.0;
    std::int64_t lengthInSamples = 48000;
    std::vector<MidiEvent> input;
};

/** Plays the passage in blocks of `blockSize` samples (the plug-in must be prepared) and
    returns every output event with its position counted from the passage's start. */
std::vector<MidiEvent> play(HostedPlugin& host, const Passage& passage, int blockSize);

/** The quarter-note position `samples` after the start of a passage. */
double ppqAt(const Passage& passage, std::int64_t samples);
} // namespace testhost
} // namespace noteweft
