// noteweft-render: plays a MIDI file through the Noteweft plug-in (its processor built into
// this program, or a bundle loaded the way a DAW loads it) and writes what the plug-in played
// to a new MIDI file (and, if asked, a piano roll).
#include "plugin/FactoryPresets.h"
#include "MidiRender.h"
#include "OutputFiles.h"
#include "PianoRoll.h"
#include "PluginSettings.h"
#include "RenderOptions.h"
#include "RenderPlugin.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace noteweft
{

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
} // namespace noteweft

int main(int argc, char** argv)
{
    using namespace noteweft;
    juce::ScopedJuceInitialiser_GUI framework;
    // A closed pipe on standard output is a failed write to report, not a reason to die
    // with the new files half made.
    std::signal(SIGPIPE, SIG_IGN);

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

    std::unique_ptr<RenderPlugin> plugin;
    if (options.pluginBundle != juce::File())
    {
        plugin = RenderPlugin::loadBundle(options.pluginBundle, error);
        if (plugin == nullptr)
            return fail("cannot load the plug-in: " + error);
    }
    else
        plugin = RenderPlugin::createBuiltIn();

    // An offline render, as a DAW's export: the plug-in is told it need not keep real time.
    plugin->setNonRealtime(true);

    PluginSettings::startFromDefaults(*plugin);
    if (options.stateIn != juce::File() && !PluginSettings::loadState(*plugin, options.stateIn, error))
        return fail(error);
    if (options.preset.isNotEmpty() && !PluginSettings::applyPreset(*plugin, options.preset, error))
        return fail(error);
    if (!PluginSettings::applyNoteOrder(
            *plugin, options, options.stateIn != juce::File() || options.preset.isNotEmpty(), error))
        return fail(error);
    if (!PluginSettings::applyParameters(*plugin, options.parameters, error))
        return fail(error);

    if (options.listPresets)
    {
        for (const auto& name : FactoryPresets::names())
            std::cout << name << "\n";
        if (!options.listParameters && !options.rendersFile() && options.stateOut == juce::File())
            return 0;
    }

    if (options.listParameters)
    {
        std::cout << PluginSettings::listParameters(*plugin);
        if (!options.rendersFile() && options.stateOut == juce::File())
            return 0;
    }

    plugin->prepare(options.sampleRate, options.blockSize);

    OutputFiles files;
    if (options.stateOut != juce::File())
        files.add(options.stateOut, plugin->getPluginState());

    if (!options.rendersFile())
    {
        if (const auto problem = files.checkTargets(); problem.isNotEmpty())
            return fail(problem);
        if (!files.writeAll(error))
            return fail(error);
        std::cout << "Saved the state (" << PluginSettings::describeNoteOrder(*plugin) << ") to "
                  << relativePath(options.stateOut) << "\n";
        return 0;
    }

    // Check where the files go before the work is done.
    {
        OutputFiles targets;
        if (!options.outputToStandardOutput)
            targets.add(options.output, {});
        if (options.png != juce::File())
            targets.add(options.png, {});
        if (options.stateOut != juce::File())
            targets.add(options.stateOut, {});
        if (const auto problem = targets.checkTargets(); problem.isNotEmpty())
            return fail(problem);
    }

    const auto noteOrder = PluginSettings::describeNoteOrder(*plugin);
    const auto parameterTexts = PluginSettings::describeParameters(*plugin);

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

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = renderMidi(*input, settings, *plugin, progress);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
    bar.clear();

    if (options.outputToStandardOutput)
        files.addStandardOutput(result.midiFile);
    else
        files.add(options.output, result.midiFile);
    if (options.png != juce::File())
    {
        // The title names what makes this render differ from one at the defaults.
        auto caption = options.input.getFileName() + "  |  " + noteOrder;
        if (const auto changed = PluginSettings::describeChangedSettings(*plugin); changed.isNotEmpty())
            caption << "  |  " << changed;
        files.add(options.png, PianoRoll::toPng(PianoRoll::draw(result, input->tempoMap, caption)));
    }
    if (!files.writeAll(error))
        return fail(error);

    if (result.otherMessagesMissing > 0)
    {
        const auto limitation = plugin->messageLimitation();
        std::cerr << programName << ": " << result.otherMessagesMissing << " of " << result.otherMessagesIn
                  << " messages other than notes (controllers, pitch bend and the like) were moved, merged "
                     "or dropped on the way through the "
                  << plugin->wayName() << " plug-in"
                  << (limitation.isNotEmpty() ? ": " + limitation : juce::String())
                  << "; render without --plugin to keep them all at their own ticks" << std::endl;
    }

    // With the MIDI file on standard output, the summary goes to stderr.
    auto& summary = options.outputToStandardOutput ? std::cerr : std::cout;
    const auto outputName =
        options.outputToStandardOutput ? juce::String("standard output") : relativePath(options.output);
    const auto& map = input->tempoMap;
    summary << "Rendered " << relativePath(options.input) << " -> " << outputName << "\n"
            << "  plug-in   " << plugin->nameAndVersion() << " (" << plugin->wayName() << ")"
            << (plugin->origin().isEmpty() ? juce::String() : " " + plugin->origin()) << "\n"
            << "  input     " << result.eventsIn << " events, " << result.notesIn << " notes; "
            << juce::String(inputSeconds, 2) << " s, " << juce::String(map.barsAtTick(input->endTick), 1)
            << " bars of " << signatureText(map) << " at " << tempoText(map) << ", "
            << map.getTicksPerQuarterNote() << " ticks per quarter note\n"
            << "  output    " << result.eventsOut << " events, " << result.notesOut << " notes; "
            << juce::String(result.seconds, 2) << " s played (tail " << juce::String(options.tailSeconds, 2)
            << " s, then the transport stops)\n"
            << "  order     " << noteOrder << "\n"
            << "  params    " << parameterTexts << "\n"
            << "  host      " << juce::String(options.sampleRate, 0) << " Hz, blocks of " << options.blockSize
            << " samples; rendered in " << juce::String(elapsedMs, 1) << " ms ("
            << juce::roundToInt(result.seconds * 1000.0 / std::max(elapsedMs, 0.001)) << "x real time)\n"
            << "  wrote     " << outputName;
    if (options.png != juce::File())
        summary << ", " << relativePath(options.png);
    if (options.stateOut != juce::File())
        summary << ", " << relativePath(options.stateOut);
    summary << std::endl;
    return 0;
}
