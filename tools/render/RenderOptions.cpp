#include "RenderOptions.h"

#include "OutputFiles.h"
#include "plugin/ParameterIds.h"
#include "PluginSettings.h"
#include "engine/StepPatternText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace noteweft
{

juce::String negatedOption(const char* option)
{
    return "--no-" + juce::String(option).substring(2);
}

void RenderOptions::give(const StoredSettingDescription& setting, std::int64_t value)
{
    for (auto& given : noteOrder)
        if (given.setting == &setting)
        {
            given.value = value;
            return;
        }
    noteOrder.push_back({&setting, value});
}

std::optional<std::int64_t> RenderOptions::givenValue(const StoredSettingDescription& setting) const
{
    for (const auto& given : noteOrder)
        if (given.setting == &setting)
            return given.value;
    return std::nullopt;
}

namespace
{
juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

const StoredSettingDescription& algorithmSetting()
{
    return *findStoredSetting(nullptr, "algorithm");
}

/** The stored setting an option sets ("--zigzag" and "--no-zigzag" both set zigzag), or
    nullptr. */
const StoredSettingDescription* settingOfOption(const juce::String& option)
{
    for (const auto& setting : storedSettingList())
    {
        if (setting.option == nullptr)
            continue;
        if (option == setting.option ||
            (setting.kind == StoredKind::flag && option == negatedOption(setting.option)))
            return &setting;
    }
    return nullptr;
}

/** "a, b or c". */
juce::String listed(const juce::StringArray& words)
{
    if (words.size() < 2)
        return words.joinIntoString("");
    return words.joinIntoString(", ", 0, words.size() - 1) + " or " + words[words.size() - 1];
}

juce::StringArray choiceWords(const StoredSettingDescription& setting)
{
    juce::StringArray words;
    for (const auto& choice : setting.choices)
        words.add(juce::String(choice.name).toLowerCase());
    return words;
}

/** The stored number for an option's value: one of its named values (in any case), a key, or
    a whole number. */
std::optional<std::int64_t> optionValue(const StoredSettingDescription& setting, const juce::String& text,
                                        juce::String& error)
{
    if (!setting.choices.empty())
    {
        for (const auto& choice : setting.choices)
            if (text.equalsIgnoreCase(choice.name))
                return choice.value;
        error = juce::String(setting.option) + " must be " + listed(choiceWords(setting)) + ", not '" + text +
                "'";
        return std::nullopt;
    }
    if (setting.kind == StoredKind::largeNumber)
    {
        if (const auto key = parseKey(text))
            return key;
        error = juce::String(setting.option) +
                " must be a 64-bit number in decimal or 0x hexadecimal, not '" + text + "'";
        return std::nullopt;
    }
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar('-') ? trimmed.substring(1) : trimmed;
    if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly("0123456789"))
    {
        error = juce::String(setting.option) + " must be a whole number, not '" + text + "'";
        return std::nullopt;
    }
    return trimmed.getLargeIntValue();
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
    juce::Array<std::int32_t> selectedOrders;
    int patternStepCount = 0; // the steps --pattern names, which "Pattern Steps" plays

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
        else if (const auto* setting = settingOfOption(option))
        {
            const bool isFlag = setting->kind == StoredKind::flag;
            std::optional<std::int64_t> value;
            if (isFlag)
            {
                if (reader.hasInlineValue())
                    return fail(option + " takes no value");
                value = option == setting->option ? 1 : 0;
            }
            else
            {
                const auto text = required();
                if (!text)
                    return std::nullopt;
                value = optionValue(*setting, *text, error);
                if (!value)
                    return std::nullopt;
            }
            options.give(*setting, *value);
            if (setting->optionSelectsNoteOrder)
                selectedOrders.addIfNotAlreadyThere(setting->noteOrder);
        }
        else if (option == "--pattern" || option == "--levels")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            StepPattern pattern;
            const bool steps = option == "--pattern";
            const auto read = steps ? StepPatternText::readSteps(value->toStdString(), pattern)
                                    : StepPatternText::readLevels(value->toStdString(), pattern);
            if (!read.error.empty())
                return fail(option + ": " + juce::String(read.error));
            if (steps && read.count == 0)
                return fail("--pattern needs at least one step (x, - or ~)");
            if (steps)
            {
                options.patternSteps = StepPatternText::stepsText(pattern);
                patternStepCount = read.count;
            }
            else
                options.patternLevels = StepPatternText::levelsText(pattern);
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
        else if (option == "--list-presets")
        {
            options.listPresets = true;
        }
        else if (option == "--preset")
        {
            const auto value = required();
            if (!value)
                return std::nullopt;
            options.preset = *value;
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

    const auto& algorithm = algorithmSetting();
    if (!options.givenValue(algorithm) && !selectedOrders.isEmpty())
    {
        if (selectedOrders.size() > 1)
            return fail("options of more than one note order given: choose one with --algorithm");
        options.give(algorithm, selectedOrders.getFirst());
    }

    if (options.rendersFile() && !options.writesOutput())
        return fail("no output file: add -o OUTPUT.mid");
    if (!options.rendersFile())
    {
        if (options.writesOutput() || options.png != juce::File())
            return fail("no input file given");
        if (!options.listParameters && !options.listPresets && options.stateOut == juce::File())
            return fail(
                "no input file given (usage: noteweft-render INPUT.mid -o OUTPUT.mid [options], see --help)");
    }
    if (const auto clash = findFilesNamedTwice(options); clash.isNotEmpty())
        return fail(clash);
    // The pattern plays the steps it names, unless --set says how many.
    if (patternStepCount > 0 &&
        std::none_of(options.parameters.begin(), options.parameters.end(),
                     [](const auto& given) { return given.first == ParameterIDs::patternLength; }))
        options.parameters.emplace(options.parameters.begin(), ParameterIDs::patternLength,
                                   juce::String(patternStepCount));
    return options;
}

namespace
{
/** One option of the help: the option and its argument, then what it does, wrapped. */
juce::String helpLine(const juce::String& option, const juce::String& text)
{
    constexpr int textColumn = 26;
    constexpr int lineWidth = 92;
    const auto indent = juce::String::repeatedString(" ", textColumn);
    juce::String lines;
    juce::String line = "  " + option;
    if (line.length() >= textColumn)
    {
        lines << line << "\n";
        line.clear();
    }
    line = line.paddedRight(' ', textColumn);
    bool lineHasWords = false;
    juce::StringArray words;
    words.addTokens(text, " ", "");
    for (const auto& word : words)
    {
        if (lineHasWords && line.length() + 1 + word.length() > lineWidth)
        {
            lines << line << "\n";
            line = indent;
            lineHasWords = false;
        }
        line << (lineHasWords ? " " : "") << word;
        lineHasWords = true;
    }
    return lines + line + "\n";
}

/** The note-order options, as the setting list describes them. */
juce::String noteOrderHelp()
{
    juce::String text = "Note order (kept in the plug-in's state, as a DAW saves it)\n";
    std::vector<const StoredSettingDescription*> shown;
    for (const auto& setting : storedSettingList()) // settings of every order first
        if (setting.option != nullptr && setting.noteOrder < 0)
            shown.push_back(&setting);
    for (const auto& setting : storedSettingList())
        if (setting.option != nullptr && setting.noteOrder >= 0)
            shown.push_back(&setting);

    for (const auto* setting : shown)
    {
        juce::String left = setting->option;
        if (setting->kind == StoredKind::flag)
            left << ", " << negatedOption(setting->option);
        else if (!setting->choices.empty())
            left << " " << choiceWords(*setting).joinIntoString("|");
        else
            left << " N";
        text << helpLine(left, setting->optionHelp);
    }
    return text + "  Options of one note order select it when --algorithm is not given.\n";
}
} // namespace

juce::String renderUsage()
{
    return juce::String(R"(usage: noteweft-render INPUT.mid -o OUTPUT.mid [options]
       noteweft-render --save-state FILE [settings]    (write a state without rendering)
       noteweft-render --list-parameters
       noteweft-render --list-presets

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
  --preset NAME|FILE      apply a factory preset (its name, matched exactly) or a preset
                          file (.noteweft) after --state and before every option below;
                          it brings its own key, which --key replaces
  --list-presets          print the factory presets' names, one a line, and exit

)") + noteOrderHelp() +
           R"(
Parameters (set through the host parameter interface, as automation would)
  --set ID=VALUE          ID is one of the )" +
           juce::String(int(hostParameterList().size())) + R"( parameter IDs (see --list-parameters);
                          VALUE is in the parameter's own units or its display text, e.g.
                          --set speed=1/16 --set gate=80 --set speed_type=bar
                          --set octaves=2 --set latch=on --set swing=62
  --list-parameters       list the IDs with their names, defaults and ranges, and exit

Step pattern (kept in the plug-in's state; applied after --state)
  --pattern STEPS         the first steps of the pattern, one character a step, spaces
                          optional: x plays, - rests, ~ ties the note before on; at most 32.
                          The other steps play; "Pattern Steps" becomes the count given,
                          unless --set pattern_length=N says otherwise
  --levels L1,L2,...      the first steps' levels, whole percentages of the velocity from 1
                          to 100; the other steps stay at 100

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
