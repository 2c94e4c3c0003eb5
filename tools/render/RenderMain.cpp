// noteweft-render: plays a MIDI file through the Noteweft plug-in (its processor built into
// this program, or a bundle loaded the way a DAW loads it) and writes what the plug-in played
// to a new MIDI file (and, if asked, a piano roll).
#include "MidiRender.h"
#include "OutputFiles.h"
#include "PianoRoll.h"
#include "PluginSettings.h"
#include "RenderOptions.h"
#include "RenderPlugin.h"
#include "plugin/FactoryPresets.h"
#include "plugin/FileAccess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

/** Far more than any MIDI file of music; a larger input is refused before it fills the
    memory. */
constexpr std::size_t largestMidiFile = std::size_t(64) << 20;

/** What a run works with, read and set up before any file is touched: the input's music and
    the plug-in with every setting applied. */
struct RenderPlan
{
    const RenderOptions& options;
    std::optional<RenderInput> input; // none when the run only writes a state or prints lists
    std::unique_ptr<RenderPlugin> plugin;
};

std::optional<RenderInput> readInput(const RenderOptions& options, juce::String& error)
{
    const auto& file = options.input;
    juce::MemoryBlock bytes;
    const auto outcome = FileAccess::readRegularFile(file, largestMidiFile, bytes);
    if (outcome == FileAccess::ReadOutcome::missing)
        error = "cannot read " + file.getFullPathName() + ": no such file";
    else if (outcome == FileAccess::ReadOutcome::unreadable)
        error = "cannot read " + file.getFullPathName();
    else if (outcome != FileAccess::ReadOutcome::read)
        error = "cannot read " + file.getFullPathName() + ": " + FileAccess::describe(outcome) +
                (outcome == FileAccess::ReadOutcome::tooLarge
                     ? " (more than " + juce::String(largestMidiFile >> 20) + " MB)"
                     : juce::String());
    else if (auto input = readRenderInput(bytes, options.bpm, error))
        return input;
    else
        error = file.getFullPathName() + ": " + error;
    return std::nullopt;
}

/** Reads the input first, so that a wrong file name fails at once; then loads the plug-in and
    applies the settings in the order a DAW would: defaults, saved state, preset, note order,
    parameters. */
std::optional<RenderPlan> makePlan(const RenderOptions& options, juce::String& error)
{
    RenderPlan plan{options, std::nullopt, nullptr};
    if (options.rendersFile() && !(plan.input = readInput(options, error)))
        return std::nullopt;

    if (options.pluginBundle != juce::File())
    {
        plan.plugin = RenderPlugin::loadBundle(options.pluginBundle, error);
        if (plan.plugin == nullptr)
        {
            error = "cannot load the plug-in: " + error;
            return std::nullopt;
        }
    }
    else
        plan.plugin = RenderPlugin::createBuiltIn();
    auto& plugin = *plan.plugin;

    // An offline render, as a DAW's export: the plug-in is told it need not keep real time.
    plugin.setNonRealtime(true);

    PluginSettings::startFromDefaults(plugin);
    const bool stateGiven = options.stateIn != juce::File();
    if ((stateGiven && !PluginSettings::loadState(plugin, options.stateIn, error)) ||
        (options.preset.isNotEmpty() && !PluginSettings::applyPreset(plugin, options.preset, error)) ||
        !PluginSettings::applyNoteOrder(plugin, options, stateGiven || options.preset.isNotEmpty(), error) ||
        !PluginSettings::applyParameters(plugin, options.parameters, error))
        return std::nullopt;
    return plan;
}

/** Prints the lists asked for, with the settings applied; true when that is all the run
    does. */
bool printLists(const RenderPlan& plan)
{
    const auto& options = plan.options;
    if (options.listPresets)
        for (const auto& name : FactoryPresets::names())
            std::cout << name << "\n";
    if (options.listParameters)
        std::cout << PluginSettings::listParameters(*plan.plugin);
    return (options.listPresets || options.listParameters) && !options.rendersFile() &&
           options.stateOut == juce::File();
}

/** Where the files of a render go, checked before the work is done: one line naming the
    problem, or nothing. */
juce::String checkTargets(const RenderOptions& options)
{
    OutputFiles targets;
    if (!options.outputToStandardOutput)
        targets.add(options.output, {});
    if (options.png != juce::File())
        targets.add(options.png, {});
    if (options.stateOut != juce::File())
        targets.add(options.stateOut, {});
    return targets.checkTargets();
}

/** A render and what the summary says of it; the settings are described as they were before
    the music played. */
struct Rendered
{
    juce::String noteOrder;
    juce::String parameters;
    RenderResult result;
    double elapsedMs = 0.0;
};

Rendered render(const RenderPlan& plan)
{
    const auto& options = plan.options;
    Rendered rendered;
    rendered.noteOrder = PluginSettings::describeNoteOrder(*plan.plugin);
    rendered.parameters = PluginSettings::describeParameters(*plan.plugin);

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    settings.constantBpm = options.bpm;

    ProgressBar bar;
    std::function<void(double)> progress;
    if (isatty(fileno(stderr)) != 0 &&
        plan.input->tempoMap.secondsAtTick(plan.input->endTick) > secondsWorthAProgressBar)
        progress = [&bar](double fraction) { bar.show(fraction); };

    const auto started = juce::Time::getMillisecondCounterHiRes();
    rendered.result = renderMidi(*plan.input, settings, *plan.plugin, progress);
    rendered.elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
    bar.clear();
    return rendered;
}

/** The MIDI file and the piano roll join the state in `files`, and all are written, or none. */
bool writeFiles(const RenderPlan& plan, const Rendered& rendered, OutputFiles& files, juce::String& error)
{
    const auto& options = plan.options;
    const auto& result = rendered.result;
    if (options.outputToStandardOutput)
        files.addStandardOutput(result.midiFile);
    else
        files.add(options.output, result.midiFile);
    if (options.png != juce::File())
    {
        // The title names what makes this render differ from one at the defaults.
        auto caption = options.input.getFileName() + "  |  " + rendered.noteOrder;
        if (const auto changed = PluginSettings::describeChangedSettings(*plan.plugin); changed.isNotEmpty())
            caption << "  |  " << changed;
        files.add(options.png, PianoRoll::toPng(PianoRoll::draw(result, plan.input->tempoMap, caption)));
    }
    return files.writeAll(error);
}

/** One line on stderr when the file has more events at one moment than the plug-in's
    blocks carry. */
void reportEventsNotCarried(const RenderResult& result)
{
    if (result.eventsNotCarried == 0)
        return;
    std::cerr << programName << ": " << result.eventsNotCarried << " of " << result.eventsIn
              << " events (notes included) did not fit into their blocks: a block carries at most "
              << ArpeggiatorEngine::maximumEventsPerBlock << " events, and " << result.mostEventsInABlock
              << " fell into the block at tick " << static_cast<std::int64_t>(result.fullestBlockTick)
              << std::endl;
}

/** One line on stderr when the way into the plug-in moved, merged or dropped messages. */
void reportMovedMessages(const RenderPlan& plan, const RenderResult& result)
{
    if (result.otherMessagesMissing == 0)
        return;
    const auto limitation = plan.plugin->messageLimitation();
    const bool loadedBundle = plan.plugin->origin().isNotEmpty();
    std::cerr << programName << ": " << result.otherMessagesMissing << " of " << result.otherMessagesIn
              << " messages other than notes (controllers, pitch bend and the like) were moved, merged "
                 "or dropped on the way through the "
              << plan.plugin->wayName() << " plug-in"
              << (limitation.isNotEmpty() ? ": " + limitation : juce::String())
              << (loadedBundle ? "; render without --plugin to keep them all at their own ticks" : "")
              << std::endl;
}

void printSummary(const RenderPlan& plan, const Rendered& rendered)
{
    const auto& options = plan.options;
    const auto& result = rendered.result;
    const auto& plugin = *plan.plugin;
    const auto& map = plan.input->tempoMap;
    // With the MIDI file on standard output, the summary goes to stderr.
    auto& summary = options.outputToStandardOutput ? std::cerr : std::cout;
    const auto outputName =
        options.outputToStandardOutput ? juce::String("standard output") : relativePath(options.output);
    summary << "Rendered " << relativePath(options.input) << " -> " << outputName << "\n"
            << "  plug-in   " << plugin.nameAndVersion() << " (" << plugin.wayName() << ")"
            << (plugin.origin().isEmpty() ? juce::String() : " " + plugin.origin()) << "\n"
            << "  input     " << result.eventsIn << " events, " << result.notesIn << " notes; "
            << juce::String(map.secondsAtTick(plan.input->endTick), 2) << " s, "
            << juce::String(map.barsAtTick(plan.input->endTick), 1) << " bars of " << signatureText(map)
            << " at " << tempoText(map) << ", " << map.getTicksPerQuarterNote() << " ticks per quarter note\n"
            << "  output    " << result.eventsOut << " events, " << result.notesOut << " notes; "
            << juce::String(result.seconds, 2) << " s played (tail " << juce::String(options.tailSeconds, 2)
            << " s, then the transport stops)\n"
            << "  order     " << rendered.noteOrder << "\n"
            << "  params    " << rendered.parameters << "\n"
            << "  host      " << juce::String(options.sampleRate, 0) << " Hz, blocks of " << options.blockSize
            << " samples; rendered in " << juce::String(rendered.elapsedMs, 1) << " ms ("
            << juce::roundToInt(result.seconds * 1000.0 / std::max(rendered.elapsedMs, 0.001))
            << "x real time)\n"
            << "  wrote     " << outputName;
    if (options.png != juce::File())
        summary << ", " << relativePath(options.png);
    if (options.stateOut != juce::File())
        summary << ", " << relativePath(options.stateOut);
    summary << "\n";
    if (options.png != juce::File())
        if (const auto layout = PianoRoll::layOut(result, map); layout.squeezed)
            summary << "  picture   squeezed to " << layout.width << " pixels wide, the widest it is drawn: "
                    << juce::String(layout.pixelsPerTick * map.getTicksPerQuarterNote(), 3)
                    << " pixels a quarter note\n";
}

/** A standard stream found closed gets a descriptor open the wrong way round, so that no file
    the program opens takes its number and receives what was meant for the stream, and every
    use of it still fails as on a closed stream. */
void holdClosedStandardStreams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor)
    {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as the lower ones are open by now.
        const int placeholder = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (placeholder >= 0 && placeholder != descriptor)
        {
            ::dup2(placeholder, descriptor);
            ::close(placeholder);
        }
    }
}

/** Ends a run that printed on standard output: what it printed must have reached it, so a
    failed write there fails the run. Standard output is flushed only here, so the write that
    failed was the last call to set errno. */
int finishStandardOutput()
{
    if (std::cout.flush())
        return 0;
    const int errorNumber = errno;
    return fail(
        juce::String("cannot write standard output") +
        (errorNumber != 0 ? ": " + juce::String::fromUTF8(std::strerror(errorNumber)) : juce::String()));
}
} // namespace
} // namespace noteweft

namespace
{
int run(int argc, char** argv)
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
    const auto options = parseRenderOptions(arguments, error);
    if (!options)
        return fail(error);
    if (options->showHelp)
    {
        std::cout << renderUsage();
        return finishStandardOutput();
    }

    auto plan = makePlan(*options, error);
    if (!plan)
        return fail(error);
    if (printLists(*plan))
        return finishStandardOutput();

    plan->plugin->prepare(options->sampleRate, options->blockSize);
    OutputFiles files;
    if (options->stateOut != juce::File())
        files.add(options->stateOut, plan->plugin->getPluginState());

    if (!options->rendersFile())
    {
        if (const auto problem = files.checkTargets(); problem.isNotEmpty())
            return fail(problem);
        if (!files.writeAll(error))
            return fail(error);
        std::cout << "Saved the state (" << PluginSettings::describeNoteOrder(*plan->plugin) << ") to "
                  << relativePath(options->stateOut) << "\n";
        return finishStandardOutput();
    }

    if (const auto problem = checkTargets(*options); problem.isNotEmpty())
        return fail(problem);
    const auto rendered = render(*plan);
    if (rendered.result.failure.isNotEmpty())
        return fail(rendered.result.failure);
    if (!writeFiles(*plan, rendered, files, error))
        return fail(error);
    reportEventsNotCarried(rendered.result);
    reportMovedMessages(*plan, rendered.result);
    printSummary(*plan, rendered);
    return finishStandardOutput();
}
} // namespace

int main(int argc, char** argv)
{
    noteweft::holdClosedStandardStreams();
    return run(argc, argv);
}
