#include "RenderOptions.h"

#include "OutputFiles.h"
#include "PluginSettings.h"

#include <array>
#include <cmath>
#include <limits>

namespace noteweft
{

namespace
{
constexpr int randomAlgorithm = 0;
constexpr int linearAlgorithm = 3;
constexpr int spiralAlgorithm = 4;

juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

std::optional<int> choiceIndex(const juce::String& text, std::initializer_list<const char*> choices)
{
    int index = 0;
    for (const auto* choice : choices)
    {
        if (text.equalsIgnoreCase(choice))
            return index;
        ++index;
    }
    return std::nullopt;
}

/** Walks the arguments; an option's value is the next argument or follows '='. */
class ArgumentReader
{
public:
    explicit ArgumentReader(const juce::StringArray& args) : arguments(args) {}

    bool atEnd() const { return index >= arguments.size(); }

    /** The next argument's option name (without "=value"), or the argument itself. */
    juce::String next()
    {
        current = arguments[index++];
        inlineValue.reset();
        if (current.startsWith("--") && current.containsChar('='))
        {
            inlineValue = current.fromFirstOccurrenceOf("=", false, false);
            current = current.upToFirstOccurrenceOf("=", false, false);
        }
        return current;
    }

    bool hasInlineValue() const { return inlineValue.has_value(); }

    std::optional<juce::String> value()
    {
        if (inlineValue)
            return inlineValue;
        if (atEnd())
            return std::nullopt;
        return arguments[index++];
    }

private:
    const juce::StringArray& arguments;
    int index = 0;
    juce::String current;
    std::optional<juce::String> inlineValue;
};
/** "A and B name the same file (PATH)" for the first two files of the run that are one
    file, or nothing. Only a state that is read and saved again may be one file. */
juce::String findFilesNamedTwice(const RenderOptions& options)
{
    struct NamedFile
    {
        const char* role;
        juce::File file;
    };
    const NamedFile files[] = {{"the input file", options.input},
                               {"-o", options.output},
                               {"--png", options.png},
                               {"--state", options.stateIn},
                               {"--save-state", options.stateOut}};
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t j = i + 1; j < std::size(files); ++j)
        {
            const auto& [firstRole, first] = files[i];
            const auto& [secondRole, second] = files[j];
            if (first == juce::File() || second == juce::File() || !nameTheSameFile(first, second))
                continue;
            if (juce::String(firstRole) == "--state" && juce::String(secondRole) == "--save-state")
                continue;
            return juce::String(firstRole) + " and " + secondRole + " name the same file (" +
                   first.getFullPathName() + ")";
        }
    return {};
}
} // namespace

std::optional<std::int64_t> parseKey(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.startsWithIgnoreCase("0x"))
    {
        const auto digits = trimmed.substring(2);
        if (digits.isEmpty() || digits.length() > 16 || !digits.containsOnly("0123456789abcdefABCDEF"))
            return std::nullopt;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(digits.getHexValue64()));
    }

    const bool negative = trimmed.startsWithChar('-');
    const auto digits = negative || trimmed.startsWithChar('+') ? trimmed.substring(1) : trimmed;
    if (digits.isEmpty() || digits.length() > 19 || !digits.containsOnly("0123456789"))
        return std::nullopt;

    // Accumulate as an unsigned magnitude to detect values outside the 64-bit range.
    std::uint64_t magnitude = 0;
    for (const auto c : digits)
    {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    const auto limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1u : 0u);
    if (magnitude > limit)
        return std::nullopt;
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                  : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::optional<RenderOptions> parseRenderOptions(const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    ArgumentReader reader(arguments);

    // Options that belong to one note order select it unless --algorithm is given.
    bool linearOption = false;
    bool spiralOption = false;
    bool randomOption = false;

    auto fail = [&error](const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    while (!reader.atEnd())
    {
        const auto option = reader.next();
        auto required = [&]() -> std::optional<juce::String>
        {
            auto value = reader.value();
            if (!value || value->isEmpty())
                error = option + " needs a value";
            return value && value->isNotEmpty() ? value : std::nullopt;
        };
        auto flag = [&](std::optional<bool>& target, bool value)
        {
            if (reader.hasInlineValue())
                return false;
            target = value;
            return true;
        };

        if (option == "-h" || option == "--help")
        {
            options.showHelp = true;
        }
        else if (option == "-o" || option == "--output")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            options.outputToStandardOutput = *value == "-";
            options.output = options.outputToStandardOutput ? juce::File() : fileArgument(*value);
        }
        else if (option == "--plugin" || option == "--state" || option == "--save-state" || option == "--png")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            auto& target = option == "--plugin"       ? options.pluginBundle
                           : option == "--state"      ? options.stateIn
                           : option == "--save-state" ? options.stateOut
                                                      : options.png;
            target = fileArgument(*value);
        }
        else if (option == "--algorithm")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            const auto index = choiceIndex(*value, {"random", "linear", "spiral"});
            if (!index)
                return fail("--algorithm must be random, linear or spiral, not '" + *value + "'");
            options.algorithm =
                std::array<int, 3>{{randomAlgorithm, linearAlgorithm, spiralAlgorithm}}[*index];
        }
        else if (option == "--direction")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            options.linearDirection = choiceIndex(*value, {"up", "down"});
            if (!options.linearDirection)
                return fail("--direction must be up or down, not '" + *value + "'");
            linearOption = true;
        }
        else if (option == "--zigzag" || option == "--no-zigzag")
        {
            if (!flag(options.zigzag, option == "--zigzag"))
                return fail(option + " takes no value");
            linearOption = true;
        }
        else if (option == "--restart" || option == "--no-restart")
        {
            if (!flag(options.restart, option == "--restart"))
                return fail(option + " takes no value");
            linearOption = true;
        }
        else if (option == "--replace" || option == "--no-replace")
        {
            if (!flag(options.replace, option == "--replace"))
                return fail(option + " takes no value");
            randomOption = true;
        }
        else if (option == "--spiral")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            options.spiralDirection = choiceIndex(*value, {"in", "out", "inout", "outin"});
            if (!options.spiralDirection)
                return fail("--spiral must be in, out, inout or outin, not '" + *value + "'");
            spiralOption = true;
        }
        else if (option == "--start")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            // The plug-in stores 1 for the top end and 0 for the bottom end.
            const auto index = choiceIndex(*value, {"bottom", "top"});
            if (!index)
                return fail("--start must be top or bottom, not '" + *value + "'");
            options.spiralStart = *index;
            spiralOption = true;
        }
        else if (option == "--key")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            options.key = parseKey(*value);
            if (!options.key)
                return fail("--key must be a 64-bit number in decimal or 0x hexadecimal, not '" + *value +
                            "'");
        }
        else if (option == "--set")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            const auto id = value->upToFirstOccurrenceOf("=", false, false).trim();
            const auto parameterValue = value->fromFirstOccurrenceOf("=", false, false).trim();
            if (!value->containsChar('=') || id.isEmpty() || parameterValue.isEmpty())
                return fail("--set needs ID=VALUE, not '" + *value + "'");
            options.parameters.emplace_back(id, parameterValue);
        }
        else if (option == "--bpm" || option == "--sample-rate" || option == "--tail" ||
                 option == "--block-size")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            const auto number = PluginSettings::parseNumber(*value);
            if (option == "--bpm")
            {
                // A slower tempo does not fit the tempo event the output file states it in.
                if (!number || *number < slowestFileTempoBpm || *number > 999.0)
                    return fail("--bpm must be a tempo from " + juce::String(slowestFileTempoBpm, 4) +
                                " (the slowest a MIDI file can state) to 999, not '" + *value + "'");
                options.bpm = *number;
            }
            else if (option == "--sample-rate")
            {
                if (!number || *number < 8000.0 || *number > 384000.0)
                    return fail("--sample-rate must be from 8000 to 384000 Hz, not '" + *value + "'");
                options.sampleRate = *number;
            }
            else if (option == "--tail")
            {
                if (!number || *number < 0.0 || *number > 600.0)
                    return fail("--tail must be from 0 to 600 seconds, not '" + *value + "'");
                options.tailSeconds = *number;
            }
            else
            {
                if (!number || *number != std::floor(*number) || *number < 16.0 || *number > 65536.0)
                    return fail("--block-size must be a whole number of samples from 16 to 65536, not '" +
                                *value + "'");
                options.blockSize = static_cast<int>(*number);
            }
        }
        else if (option == "--list-parameters")
        {
            options.listParameters = true;
        }
        else if (option.startsWithChar('-') && option != "-")
        {
            return fail("unknown option " + option + " (see --help)");
        }
        else
        {
            if (options.rendersFile())
                return fail("more than one input file: " + options.input.getFullPathName() + " and " +
                            option);
            options.input = fileArgument(option);
        }
    }

    if (options.showHelp)
        return options;

    if (!options.algorithm)
    {
        if (int(linearOption) + int(spiralOption) + int(randomOption) > 1)
            return fail("options of more than one note order given: choose one with --algorithm");
        if (linearOption)
            options.algorithm = linearAlgorithm;
        else if (spiralOption)
            options.algorithm = spiralAlgorithm;
        else if (randomOption)
            options.algorithm = randomAlgorithm;
    }

    if (options.rendersFile() && !options.writesOutput())
        return fail("no output file: add -o OUTPUT.mid");
    if (!options.rendersFile())
    {
        if (options.writesOutput() || options.png != juce::File())
            return fail("no input file given");
        if (!options.listParameters && options.stateOut == juce::File())
            return fail(
                "no input file given (usage: noteweft-render INPUT.mid -o OUTPUT.mid [options], see --help)");
    }
    if (const auto clash = findFilesNamedTwice(options); clash.isNotEmpty())
        return fail(clash);
    return options;
}

juce::String renderUsage()
{
    return R"(usage: noteweft-render INPUT.mid -o OUTPUT.mid [options]
       noteweft-render --save-state FILE [settings]    (write a state without rendering)
       noteweft-render --list-parameters

Plays a Standard MIDI File (format 0 or 1) through the Noteweft plug-in and writes
everything the plug-in plays to a new MIDI file. The file's tempo map and time signatures
drive the host transport; the output keeps the input's resolution and tempo map. The same
inputs give the same output file, byte for byte.

How the plug-in is run
  (default)               Noteweft's processor, built into this program, run as a host runs
                          it: every message of the file (notes, controllers, pitch bend,
                          pedals, everything else) reaches it at its own sample, and what it
                          passes through comes out at the same tick.
  --plugin PATH           load a bundle instead, the way a DAW loads it, through JUCE's
                          plug-in hosting; the format is taken from the extension.
                          LV2 (.lv2): every message arrives at its own sample, as above,
                          with the same position, bar lines and tempo as a VST3 gets; a
                          --set of a choice parameter (speed, speed_type) does not reach
                          the plug-in as meant, so give those in a --state.
                          VST3 (.vst3): JUCE's VST3 hosting turns MIDI controllers, pitch
                          bend and channel pressure into parameter changes without their
                          sample positions, so they arrive at a block's start, several in
                          one block merged into the last; the notes are exact. A render
                          says on stderr how many messages did not come out as they went in.

Files
  -o, --output FILE       the MIDI file to write (required with an input file); - writes it
                          to standard output, and the summary goes to stderr
  --png FILE              also draw a piano roll: input chords behind, output notes on top,
                          velocity as shade
  --state FILE            load a saved plug-in state block before the options below apply;
                          a state the plug-in does not take is an error
  --save-state FILE       write the plug-in's state block with every setting applied (it may
                          be the --state file; no other two files may be the same)

Note order (kept in the plug-in's state, as a DAW saves it)
  --algorithm NAME        random, linear or spiral (default: the state's, else random)
  --direction up|down     Linear: ascending or descending
  --zigzag, --no-zigzag   Linear: turn at each end instead of jumping back
  --restart, --no-restart Linear: start the pattern again when the chord changes
  --replace, --no-replace Random: allow repeats (never twice in a row) instead of dealing
  --spiral DIRECTION      Spiral: in, out, inout or outin
  --start top|bottom      Spiral: the end an inward spiral starts from
  --key N                 the 64-bit random key, decimal or 0x hexadecimal (default: the
                          state's, else 0, so that every run gives the same notes)
  Options of one note order select it when --algorithm is not given.

Parameters (set through the host parameter interface, as automation would)
  --set ID=VALUE          ID is one of the fourteen parameter IDs (see --list-parameters);
                          VALUE is in the parameter's own units or its display text, e.g.
                          --set speed=1/16 --set gate=80 --set speed_type=bar
                          --set octaves=2 --set latch=on --set swing=62
  --list-parameters       list the IDs with their names, defaults and ranges, and exit

Transport and rendering
  --bpm BPM               play at this constant tempo instead of the file's tempo map (for
                          files without tempo; the output carries this tempo), from 3.5763
                          (the slowest a MIDI file can state) to 999
  --sample-rate HZ        sample rate of the host (default 48000)
  --block-size N          samples per audio block (default 512); blocks also end at every
                          tempo and time-signature change of the file
  --tail SECONDS          keep playing after the file's end so the last notes finish
                          (default 2); the transport then stops there, which ends every note

  -h, --help              show this text

A summary goes to stdout; a progress bar to stderr when it is a terminal and the file is
long. On any error, one line goes to stderr, the exit status is 1 and no file is written:
each file is written beside its target, flushed and checked, and only then put in place.
)";
}
} // namespace noteweft
