// noteweft-render: plays a MIDI file through the Noteweft plug-in, loaded the way a DAW loads
// it, and writes what the plug-in played to a new MIDI file (and, if asked, a piano roll).
#include "DefaultBundle.h"
#include "MidiRender.h"
#include "PianoRoll.h"
#include "PluginSettings.h"
#include "RenderOptions.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr const char* programName = "noteweft-render";
// Shorter files render in an instant; a bar would only flicker.
constexpr double secondsWorthAProgressBar = 10.0;

int fail(const juce::String& message)
{
    std::cerr << programName << ": " << message << std::endl;
    return 1;
}

/** Plays the blocks of a render through the hosted plug-in. */
class HostedPluginProcessor final : public BlockProcessor
{
public:
    explicit HostedPluginProcessor(testhost::HostedPlugin& hostToUse) : host(hostToUse) {}

    void processBlock(const BlockTransport& transport, int numSamples, juce::MidiBuffer& midi) override
    {
        auto& state = host.playHead.state;
        state.providesPosition = true;
        state.isPlaying = transport.isPlaying;
        state.bpm = transport.bpm;
        state.timeSignature = juce::AudioPlayHead::TimeSignature{transport.numerator, transport.denominator};
        state.ppqPosition = transport.ppqPosition;
        state.timeInSamples = transport.timeInSamples;
        host.processBlock(numSamples, midi);
    }

private:
    testhost::HostedPlugin& host;
};

/** A bar on stderr, redrawn in place when the percentage changes. */
class ProgressBar
{
public:
    void show(double fraction)
    {
        const int percent = juce::jlimit(0, 100, static_cast<int>(fraction * 100.0));
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * width / 100;
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << percent << "%"
                  << std::flush;
    }

    void clear() const
    {
        if (lastPercent >= 0)
            std::cerr << "\r" << std::string(static_cast<std::size_t>(width + 8), ' ') << "\r" << std::flush;
    }

private:
    static constexpr int width = 40;
    int lastPercent = -1;
};

/** Files to write, each into a temporary file beside its target first; they are moved into
    place together only when every one of them was written. */
class OutputFiles
{
public:
    void add(const juce::File& target, juce::MemoryBlock bytes)
    {
        files.push_back({target, std::move(bytes)});
    }

    bool writeAll(juce::String& error)
    {
        std::vector<std::unique_ptr<juce::TemporaryFile>> temporaries;
        for (const auto& [target, bytes] : files)
        {
            auto temporary = std::make_unique<juce::TemporaryFile>(target);
            if (!temporary->getFile().replaceWithData(bytes.getData(), bytes.getSize()))
            {
                error = "cannot write " + target.getFullPathName();
                return false; // the temporaries delete themselves
            }
            temporaries.push_back(std::move(temporary));
        }
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            if (!temporaries[i]->overwriteTargetFileWithTemporary())
            {
                error = "cannot write " + files[i].first.getFullPathName();
                return false;
            }
        }
        return true;
    }

    /** One line naming a target whose folder is missing or not writable, or nothing. */
    juce::String checkTargets() const
    {
        for (const auto& [target, bytes] : files)
        {
            const auto folder = target.getParentDirectory();
            if (!folder.isDirectory())
                return "cannot write " + target.getFullPathName() + ": the folder does not exist";
            if (target.isDirectory())
                return "cannot write " + target.getFullPathName() + ": it is a folder";
            if (!folder.hasWriteAccess())
                return "cannot write " + target.getFullPathName() + ": no permission";
        }
        return {};
    }

private:
    std::vector<std::pair<juce::File, juce::MemoryBlock>> files;
};

juce::String tempoText(const TempoMap& map)
{
    double slowest = 1.0e9;
    double fastest = 0.0;
    for (const auto& tempo : map.getTempos())
    {
        slowest = std::min(slowest, tempo.beatsPerMinute);
        fastest = std::max(fastest, tempo.beatsPerMinute);
    }
    auto bpm = [](double value) { return juce::String(value, value == std::floor(value) ? 0 : 2); };
    return slowest == fastest ? bpm(slowest) + " BPM" : bpm(slowest) + " to " + bpm(fastest) + " BPM";
}

juce::String signatureText(const TempoMap& map)
{
    juce::StringArray texts;
    for (const auto& signature : map.getTimeSignatures())
        texts.addIfNotAlreadyThere(juce::String(signature.numerator) + "/" +
                                   juce::String(signature.denominator));
    return texts.joinIntoString(", ");
}

juce::String relativePath(const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    return file.isAChildOf(here) ? file.getRelativePathFrom(here) : file.getFullPathName();
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    juce::String error;
    const auto parsed = parseRenderOptions(arguments, error);
    if (!parsed)
        return fail(error);
    const auto& options = *parsed;
    if (options.showHelp)
    {
        std::cout << renderUsage();
        return 0;
    }

    // Read the input before loading the plug-in: a wrong file name fails at once.
    std::optional<RenderInput> input;
    if (options.rendersFile())
    {
        juce::MemoryBlock bytes;
        if (!options.input.existsAsFile())
            return fail("cannot read " + options.input.getFullPathName() + ": no such file");
        if (!options.input.loadFileAsData(bytes))
            return fail("cannot read " + options.input.getFullPathName());
        input = readRenderInput(bytes, options.bpm, error);
        if (!input)
            return fail(options.input.getFullPathName() + ": " + error);
    }

    const auto bundle =
        options.pluginBundle != juce::File() ? options.pluginBundle : defaultRenderBundle();
    auto host = testhost::HostedPlugin::load(bundle, error);
    if (host == nullptr)
        return fail("cannot load the plug-in: " + error);

    // An offline render, as a DAW's export: the plug-in is told it need not keep real time.
    host->plugin().setNonRealtime(true);

    if (options.stateIn != juce::File() && !PluginSettings::loadState(*host, options.stateIn, error))
        return fail(error);
    if (!PluginSettings::applyNoteOrder(*host, options, options.stateIn != juce::File(), error))
        return fail(error);
    if (!PluginSettings::applyParameters(*host, options.parameters, error))
        return fail(error);

    if (options.listParameters)
    {
        std::cout << PluginSettings::listParameters(*host);
        if (!options.rendersFile() && options.stateOut == juce::File())
            return 0;
    }

    host->prepare(options.sampleRate, options.blockSize);

    OutputFiles files;
    if (options.stateOut != juce::File())
        files.add(options.stateOut, host->getPluginState());

    if (!options.rendersFile())
    {
        if (const auto problem = files.checkTargets(); problem.isNotEmpty())
            return fail(problem);
        if (!files.writeAll(error))
            return fail(error);
        std::cout << "Saved the state (" << PluginSettings::describeNoteOrder(*host) << ") to "
                  << relativePath(options.stateOut) << "\n";
        return 0;
    }

    // Check where the files go before the work is done.
    {
        OutputFiles targets;
        targets.add(options.output, {});
        if (options.png != juce::File())
            targets.add(options.png, {});
        if (options.stateOut != juce::File())
            targets.add(options.stateOut, {});
        if (const auto problem = targets.checkTargets(); problem.isNotEmpty())
            return fail(problem);
    }

    const auto noteOrder = PluginSettings::describeNoteOrder(*host);
    const auto parameterTexts = PluginSettings::describeParameters(*host);

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    settings.constantBpm = options.bpm;

    const double inputSeconds = input->tempoMap.secondsAtTick(input->endTick);
    ProgressBar bar;
    std::function<void(double)> progress;
    if (isatty(fileno(stderr)) != 0 && inputSeconds > secondsWorthAProgressBar)
        progress = [&bar](double fraction) { bar.show(fraction); };

    HostedPluginProcessor processor(*host);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = renderMidi(*input, settings, processor, progress);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
    bar.clear();

    files.add(options.output, result.midiFile);
    if (options.png != juce::File())
    {
        const auto caption = options.input.getFileName() + "  |  " + noteOrder;
        files.add(options.png, PianoRoll::toPng(PianoRoll::draw(result, input->tempoMap, caption)));
    }
    if (!files.writeAll(error))
        return fail(error);

    const auto& map = input->tempoMap;
    const auto& description = host->description();
    std::cout << "Rendered " << relativePath(options.input) << " -> " << relativePath(options.output) << "\n"
              << "  plug-in   " << description.name << " " << description.version << " ("
              << description.pluginFormatName << ") " << bundle.getFullPathName() << "\n"
              << "  input     " << result.eventsIn << " events, " << result.notesIn << " notes; "
              << juce::String(inputSeconds, 2) << " s, " << juce::String(map.barsAtTick(input->endTick), 1)
              << " bars of " << signatureText(map) << " at " << tempoText(map) << ", "
              << map.getTicksPerQuarterNote() << " ticks per quarter note\n"
              << "  output    " << result.eventsOut << " events, " << result.notesOut << " notes; "
              << juce::String(result.seconds, 2) << " s played (tail " << juce::String(options.tailSeconds, 2)
              << " s, then the transport stops)\n"
              << "  order     " << noteOrder << "\n"
              << "  params    " << parameterTexts << "\n"
              << "  host      " << juce::String(options.sampleRate, 0) << " Hz, blocks of "
              << options.blockSize << " samples; rendered in " << juce::String(elapsedMs, 1) << " ms ("
              << juce::roundToInt(result.seconds * 1000.0 / std::max(elapsedMs, 0.001)) << "x real time)\n"
              << "  wrote     " << relativePath(options.output);
    if (options.png != juce::File())
        std::cout << ", " << relativePath(options.png);
    if (options.stateOut != juce::File())
        std::cout << ", " << relativePath(options.stateOut);
    std::cout << std::endl;
    return 0;
}
