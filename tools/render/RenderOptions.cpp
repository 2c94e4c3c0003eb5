/*
 * Turns the noteweft-render command line into a RenderOptions value, and also supplies the help
 * text and the list of option names. RenderCommandLine declares every option with CLI11, grouped
 * for the help. Each option's callback runs as soon as CLI11 meets the option, so values are
 * checked in argument order. Stray arguments are collected as the input file or reported as
 * unknown options. After parsing, checkTheWhole applies rules that span several options: picking a
 * note order, requiring input and output together, rejecting the same file named twice, and
 * defaulting the pattern length. Mistakes are thrown as CommandLineMistake and come back to the
 * caller as a one-line error string with no options.
 */
#include "RenderOptions.h"

#include "HelpFormatter.h"
#include "LaneOptions.h"
#include "OutputFiles.h"
#include "PluginSettings.h"
#include "engine/StepPatternText.h"
#include "plugin/HostParameters.h"
#include "plugin/StateDocument.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

namespace noteweft
{

// Builds the negated flag name by replacing the leading "--" with "--no-", so "--zigzag" gives
// "--no-zigzag".
juce::String negatedOption(const char* option)
{
    return "--no-" + juce::String(option).substring(2);
}

// The table is built once, on first call, and lives for the whole program. Callers keep pointers
// into it (the flag and value callbacks capture &option), so its entries must never move. The last
// field marks options whose use selects their setting's note order.
const std::vector<SettingOption>& settingOptions()
{
    namespace Names = StateDocument::Names;
    const auto setting = [](const char* element, const char* name)
    { return findStoredSetting(element, name); };
    // The settings of every note order first, then those of one order, which select it.
    static const std::vector<SettingOption> list{
        {setting(nullptr, Names::key), "--key",
         "the 64-bit random key, decimal or 0x hexadecimal (default: the state's, else 0, so that every run "
         "gives the same notes)",
         false},
        {setting(nullptr, Names::algorithm), "--algorithm",
         "the note order (default: the state's, else random)", false},
        {setting(Names::randomGroup, Names::replace), "--replace",
         "Random: allow repeats (never twice in a row) instead of dealing", true},
        {setting(Names::linearGroup, Names::direction), "--direction", "Linear: ascending or descending",
         true},
        {setting(Names::linearGroup, Names::zigzag), "--zigzag",
         "Linear: turn at each end instead of jumping back", true},
        {setting(Names::linearGroup, Names::restart), "--restart",
         "Linear: start the pattern again when the chord changes", true},
        {setting(Names::linearGroup, Names::order), "--order",
         "Linear: the held notes by pitch, or in the order their keys went down", true},
        {setting(Names::spiralGroup, Names::direction), "--spiral",
         "Spiral: from the ends in, from the middle out, or both in turn", true},
        {setting(Names::spiralGroup, Names::startPosition), "--start",
         "Spiral: the end an inward spiral starts from", true},
    };
    return list;
}

// Settings are matched by the address of their description, not by name. Giving the same setting
// again overwrites the earlier value in place, so the last one on the command line wins while the
// first position is kept.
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

// Returns nullopt when the option was never given, which is how "not given" is told apart from a
// given value of zero.
std::optional<std::int64_t> RenderOptions::givenValue(const StoredSettingDescription& setting) const
{
    for (const auto& given : noteOrder)
        if (given.setting == &setting)
            return given.value;
    return std::nullopt;
}

// Accepts "0x" plus 1 to 16 hex digits, or an optionally signed decimal of up to 19 digits.
// Surrounding whitespace is trimmed. Anything else, including "-0x10" or "0x", gives nullopt.
std::optional<std::int64_t> parseKey(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.startsWithIgnoreCase("0x"))
    {
        const auto digits = trimmed.substring(2);
        if (digits.isEmpty() || digits.length() > 16 || !digits.containsOnly("0123456789abcdefABCDEF"))
            return std::nullopt;
        // The hex digits are read as an unsigned 64-bit pattern and reinterpreted as signed, so
        // "0xFFFFFFFFFFFFFFFF" becomes -1 instead of being rejected.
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
    // Negative values may reach one past INT64_MAX. For example, "-9223372036854775808" gives
    // magnitude 2^63, which equals the limit and maps to INT64_MIN, while "9223372036854775808"
    // exceeds its limit of 2^63-1 and is rejected.
    const auto limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1u : 0u);
    if (magnitude > limit)
        return std::nullopt;
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                  : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

namespace
{
/** A mistake on the command line, as the one line the program prints. */
struct CommandLineMistake
{
    // The complete text printed for the error; read() copies it into the caller's error string.
    juce::String message;
};

// Stops parsing at the first mistake by throwing. RenderCommandLine::read catches it, so this must
// only be called while read is running.
[[noreturn]] void mistake(const juce::String& message)
{
    throw CommandLineMistake{message};
}

juce::File fileArgument(const juce::String& path)
{
    // Relative paths are resolved against the current working directory; JUCE's getChildFile keeps
    // an absolute path as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

bool looksLikeOption(const juce::String& argument)
{
    // A lone "-" is not treated as an option, so it falls through to be taken as a file argument.
    return argument.startsWithChar('-') && argument != "-";
}

const StoredSettingDescription& algorithmSetting()
{
    // Dereferences the lookup result without a check, so the algorithm setting must be present in
    // the stored settings.
    return *findStoredSetting(nullptr, StateDocument::Names::algorithm);
}

/** "a, b or c". */
juce::String listed(const juce::StringArray& words)
{
    // With one word the word alone is returned, and with none an empty string; otherwise
    // ["a","b","c"] gives "a, b or c".
    if (words.size() < 2)
        return words.joinIntoString("");
    return words.joinIntoString(", ", 0, words.size() - 1) + " or " + words[words.size() - 1];
}

juce::StringArray choiceWords(const StoredSettingDescription& setting)
{
    juce::StringArray words;
    // Lower-cased so the help and error messages show the spelling users type; storedNumber still
    // matches names in any case.
    for (const auto& choice : setting.choices)
        words.add(juce::String(choice.name).toLowerCase());
    return words;
}

/** The stored number for an option's value: one of its named values (in any case), a key, or
    a whole number. */
std::int64_t storedNumber(const SettingOption& settingOption, const juce::String& text)
{
    const auto& setting = *settingOption.setting;
    const juce::String option(settingOption.name);
    // Settings with named choices accept only those names, compared case-insensitively, and never
    // a raw number.
    if (!setting.choices.empty())
    {
        for (const auto& choice : setting.choices)
            if (text.equalsIgnoreCase(choice.name))
                return choice.value;
        mistake(option + " must be " + listed(choiceWords(setting)) + ", not '" + text + "'");
    }
    // Large-number settings (the key) reuse parseKey, so they take the full 64-bit range in
    // decimal or hex.
    if (setting.kind == StoredKind::largeNumber)
    {
        if (const auto key = parseKey(text))
            return *key;
        mistake(option + " must be a 64-bit number in decimal or 0x hexadecimal, not '" + text + "'");
    }
    // Other numbers allow an optional minus sign but not a plus, and at most 9 digits. "+5" and
    // "1234567890" are rejected before conversion.
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar('-') ? trimmed.substring(1) : trimmed;
    if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly("0123456789"))
        mistake(option + " must be a whole number, not '" + text + "'");
    return trimmed.getLargeIntValue();
}

/** The number `text` states when it lies in [lowest, highest] (and is whole, when asked);
    otherwise the mistake "`mustBe`, not 'text'". */
double numberWithin(const juce::String& text, double lowest, double highest, const juce::String& mustBe,
                    bool whole = false)
{
    // Fails for text parseNumber cannot read, for values outside the closed range, and, when whole
    // is set, for fractions. For example, "--block-size 512.5" fails the whole-number test even
    // though it is within 16..65536.
    const auto number = PluginSettings::parseNumber(text);
    if (!number || *number < lowest || *number > highest || (whole && *number != std::floor(*number)))
        mistake(mustBe + ", not '" + text + "'");
    return *number;
}

/** "A and B name the same file (PATH)" for the first two files of the run that are one
    file, or nothing. Only a state that is read and saved again may be one file. */
juce::String findFilesNamedTwice(const RenderOptions& options)
{
    struct NamedFile
    {
        const char* role;
        juce::File file;
    };
    // Unset files stay as the default juce::File, and -o - stores an empty output, so both are
    // skipped by the check below. The order here fixes which role is named first in the message.
    const NamedFile files[] = {{"the input file", options.input},
                               {"-o", options.output},
                               {"--png", options.png},
                               {"--state", options.stateIn},
                               {"--save-state", options.stateOut}};
    // Every pair is compared once (10 pairs for 5 roles); the first clash in that order is the one
    // reported.
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t j = i + 1; j < std::size(files); ++j)
        {
            const auto& [firstRole, first] = files[i];
            const auto& [secondRole, second] = files[j];
            if (first == juce::File() || second == juce::File() || !nameTheSameFile(first, second))
                continue;
            // The one pair allowed to match is --state with --save-state, in this order, so a
            // state can be read and then saved back in place.
            if (juce::String(firstRole) == "--state" && juce::String(secondRole) == "--save-state")
                continue;
            return juce::String(firstRole) + " and " + secondRole + " name the same file (" +
                   first.getFullPathName() + ")";
        }
    return {};
}

constexpr const char* programName = "noteweft-render";

/** "--set ID=VALUE --set ..." for the help's examples. */
std::string setExamples(std::initializer_list<std::pair<const char*, const char*>> examples)
{
    std::string text;
    for (const auto& [id, value] : examples)
        text += (text.empty() ? "" : " ") + std::string("--set ") + id + "=" + value;
    return text;
}

/** A default as the help states it: "2", not "2.0". */
std::string plainNumber(double value)
{
    // A whole value is printed through int64, so 44100.0 reads "44100"; a fraction such as 0.5
    // keeps JUCE's default formatting.
    return (value == std::floor(value) ? juce::String(static_cast<juce::int64>(value)) : juce::String(value))
        .toStdString();
}

namespace Groups
{
// These strings are the section headings of the help; each declare step sets one as the group for
// the options it adds next.
constexpr const char* plugin = "How the plug-in is run";
constexpr const char* files = "Files";
constexpr const char* noteOrder = "Note order (kept in the plug-in's state, as a DAW saves it)";
constexpr const char* parameters =
    "Parameters (set through the host parameter interface, as automation would)";
constexpr const char* pattern = "Step pattern (kept in the plug-in's state; applied after --state)";
constexpr const char* transport = "Transport and rendering";
} // namespace Groups

constexpr const char* usageAndPurpose =
    R"(usage: noteweft-render INPUT.mid -o OUTPUT.mid [options]
       noteweft-render --save-state FILE [settings]    (write a state without rendering)
       noteweft-render --list-parameters
       noteweft-render --list-presets

Plays a Standard MIDI File (format 0 or 1) through the Noteweft plug-in and writes
everything the plug-in plays to a new MIDI file. The file's tempo map and time signatures
drive the host transport; the output keeps the input's resolution and tempo map. The same
inputs give the same output file, byte for byte.)";

constexpr const char* outputsAndErrors =
    R"(A summary goes to stdout; a progress bar to stderr when it is a terminal and the file is
long. On any error, one line goes to stderr, the exit status is 1 and no file is written:
each file is written beside its target, flushed and checked, and only then put in place.)";

/** The command line of noteweft-render: every option declared once, with what it does for
    the help and how its value is read. The values are read as CLI11 meets them, so the first
    mistake in the order of the arguments is the one reported. */
class RenderCommandLine
{
public:
    RenderCommandLine()
    {
        app.formatter(formatter);
        // What CLI11 does not take is the input file or a mistake, with a message of our own.
        app.allow_extras();
        // Disabling flag override makes CLI11 refuse a flag value that contradicts the flag.
        // addFlag then rejects even matching values such as "--zigzag=true".
        app.option_defaults()->disable_flag_override();

        // The order of these calls is the order of the sections in the help.
        declarePluginAndFiles();
        declareNoteOrder();
        declareParametersAndPattern();
        declareTransport();
        app.set_help_flag("-h,--help", "show this text");
        app.footer(outputsAndErrors);
    }

    // Meant to be called once per object, because the options and selectedOrders collect values
    // across callbacks. The public functions below always build a fresh RenderCommandLine.
    std::optional<RenderOptions> read(const juce::StringArray& arguments, juce::String& error)
    {
        // CLI11 takes the arguments from the back of the list and leaves what it has not
        // read yet there; that tells which argument a value or a mistake belongs to.
        allArguments = &arguments;
        std::vector<std::string> unreadArguments;
        for (int i = arguments.size(); --i >= 0;)
            unreadArguments.push_back(arguments[i].toStdString());
        unread = &unreadArguments;

        try
        {
            try
            {
                app.parse(unreadArguments);
            }
            catch (const CLI::CallForHelp&)
            {
                // With help requested, the whole-command-line checks are skipped, so "--help"
                // alone never reports a missing input file.
                options.showHelp = true;
            }
            catch (const CLI::ArgumentMismatch&)
            {
                // Stray arguments are examined before the mismatch, so an unknown option earlier
                // on the line is reported instead of the missing value.
                takeWhatIsLeft(); // anything left came before
                mistake(mismatchAtLastRead());
            }
            takeWhatIsLeft();
            if (!options.showHelp)
                checkTheWhole();
            return options;
        }
        catch (const CommandLineMistake& found)
        {
            error = found.message;
        }
        catch (const CLI::ParseError& other)
        {
            // Any other CLI11 parse error is reported with CLI11's own message text.
            error = other.what();
        }
        return std::nullopt;
    }

    std::string help() const { return app.help(); }

    // Lists every declared option, including -h and --help and the --no- flags, with short names
    // prefixed by "-" and long names by "--".
    juce::StringArray optionNames() const
    {
        juce::StringArray names;
        for (const auto* option : app.get_options())
        {
            for (const auto& name : option->get_snames())
                names.add("-" + juce::String(name));
            for (const auto& name : option->get_lnames())
                names.add("--" + juce::String(name));
        }
        return names;
    }

private:
    void declarePluginAndFiles()
    {
        // The default group must be set before the options are added, because CLI11 copies
        // option_defaults into each option as it is created.
        app.option_defaults()->group(Groups::plugin);
        formatter->addLeadEntry(
            Groups::plugin, "(default)",
            "Noteweft's processor, built into this program, run as a host runs it: every message of the file "
            "(notes, controllers, pitch bend, pedals, everything else) reaches it at its own sample, and "
            "what it passes through comes out at the same tick.");
        addValue(
            "--plugin", "PATH",
            "load a bundle instead, the way a DAW loads it, through JUCE's plug-in hosting; the format is "
            "taken from the extension.\n"
            "LV2 (.lv2): every message arrives at its own sample, as above, with the same position, bar "
            "lines and tempo as a VST3 gets.\n"
            "VST3 (.vst3): JUCE's VST3 hosting turns MIDI controllers, pitch bend and channel pressure into "
            "parameter changes without their sample positions, so they arrive at a block's start, several in "
            "one block merged into the last; the notes are exact. A render says on stderr how many messages "
            "did not come out as they went in.",
            [this](const juce::String& path) { options.pluginBundle = fileArgument(path); });

        app.option_defaults()->group(Groups::files);
        addValue(
            "-o,--output", "FILE",
            "the MIDI file to write (required with an input file); - writes it to standard output, and the "
            "summary goes to stderr",
            [this](const juce::String& path)
            {
                // An output of "-" leaves output empty, so the file checks below never compare
                // standard output with another file.
                options.outputToStandardOutput = path == "-";
                options.output = options.outputToStandardOutput ? juce::File() : fileArgument(path);
            });
        addValue("--png", "FILE",
                 "also draw a piano roll: input chords behind, output notes on top, velocity as shade",
                 [this](const juce::String& path) { options.png = fileArgument(path); });
        addValue(
            "--state", "FILE",
            "load a saved plug-in state block before the options below apply; a state the plug-in does not "
            "take is an error",
            [this](const juce::String& path) { options.stateIn = fileArgument(path); });
        addValue("--save-state", "FILE",
                 "write the plug-in's state block with every setting applied (it may be the --state file; no "
                 "other two files may be the same)",
                 [this](const juce::String& path) { options.stateOut = fileArgument(path); });
        addValue(
            "--preset", "NAME|FILE",
            "apply a factory preset (its name, matched exactly) or a preset file (.noteweft) after --state "
            "and before every option below; it brings its own key, which --key replaces",
            [this](const juce::String& nameOrFile) { options.preset = nameOrFile; });
        addFlag("--list-presets", "print the factory presets' names, one a line, and exit",
                [this](bool) { options.listPresets = true; });
    }

    /** The note-order options, from their table: the settings of every order first. */
    void declareNoteOrder()
    {
        app.option_defaults()->group(Groups::noteOrder);
        // Flag settings get a "--name,!--no-name" pair. Other settings take a value shown as "N"
        // for plain numbers or as their choice names joined by "|".
        for (const auto& option : settingOptions())
        {
            // The address of the static table entry is captured, and stays valid because
            // settingOptions() never rebuilds the table.
            const auto* settingOption = &option;
            const auto& setting = *option.setting;
            if (setting.kind == StoredKind::flag)
                addFlag(std::string(option.name) + ",!" + negatedOption(option.name).toStdString(),
                        option.help, [this, settingOption](bool on) { give(*settingOption, on ? 1 : 0); });
            else
                addValue(option.name,
                         setting.choices.empty() ? "N"
                                                 : choiceWords(setting).joinIntoString("|").toStdString(),
                         option.help,
                         [this, settingOption](const juce::String& text)
                         { give(*settingOption, storedNumber(*settingOption, text)); });
        }
        formatter->addClosingNote(Groups::noteOrder,
                                  "Options of one note order select it when --algorithm is not given.");
    }

    void declareParametersAndPattern()
    {
        app.option_defaults()->group(Groups::parameters);
        addValue("--set", "ID=VALUE",
                 "ID is one of the " + std::to_string(hostParameterList().size()) +
                     " parameter IDs (see --list-parameters);\n"
                     "VALUE is in the parameter's own units or its display text, e.g.\n" +
                     setExamples({{HostParameters::speed.id, "1/16"},
                                  {HostParameters::gate.id, "80"},
                                  {HostParameters::speedType.id, "bar"}}) +
                     "\n" +
                     setExamples({{HostParameters::octaves.id, "2"},
                                  {HostParameters::latch.id, "on"},
                                  {HostParameters::swing.id, "62"}}),
                 [this](const juce::String& text)
                 {
                     // The text is split at the first '=', so "id=a=b" gives the ID "id" and the
                     // value "a=b". Each --set is appended, so repeats are kept in command-line
                     // order.
                     const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
                     const auto value = text.fromFirstOccurrenceOf("=", false, false).trim();
                     if (!text.containsChar('=') || id.isEmpty() || value.isEmpty())
                         mistake("--set needs ID=VALUE, not '" + text + "'");
                     options.parameters.emplace_back(id, value);
                 });
        addFlag("--list-parameters", "list the IDs with their names, defaults and ranges, and exit",
                [this](bool) { options.listParameters = true; });

        app.option_defaults()->group(Groups::pattern);
        addValue(
            "--pattern", "STEPS",
            "the first steps of the pattern, one character a step, spaces optional: x plays, - rests, ~ ties "
            "the note before on, c plays the whole chord; at most 32.\n"
            "The other steps play; \"Pattern Steps\" becomes the count given, unless --set " +
                std::string(HostParameters::patternLength.id) + "=N says otherwise",
            [this](const juce::String& text)
            {
                StepPattern pattern;
                // A later --pattern replaces an earlier one, both in the stored steps and in
                // patternStepCount.
                const auto read = StepPatternText::readSteps(text.toStdString(), pattern);
                if (!read.error.empty())
                    mistake("--pattern: " + juce::String(read.error));
                if (read.count == 0)
                    mistake("--pattern needs at least one step (x, -, ~ or c)");
                // The stored steps are the normalized text produced from the parsed pattern, not
                // the user's spelling with its optional spaces.
                options.patternSteps = StepPatternText::stepsText(pattern);
                patternStepCount = read.count;
            });
        addValue(
            "--levels", "L1,L2,...",
            "the first steps' levels, whole percentages of the velocity from 1 to 100; the other steps stay "
            "at 100",
            [this](const juce::String& text)
            {
                StepPattern pattern;
                const auto read = StepPatternText::readLevels(text.toStdString(), pattern);
                if (!read.error.empty())
                    mistake("--levels: " + juce::String(read.error));
                // Only the levels' text is stored; the count given here does not affect "Pattern
                // Steps", unlike --pattern.
                options.patternLevels = StepPatternText::levelsText(pattern);
            });
        for (const auto& lane : LaneOptions::list())
            addValue(lane.name, lane.typeName, lane.help,
                     [this, name = std::string(lane.name)](const juce::String& text)
                     {
                         std::string error;
                         const auto attributes = LaneOptions::attributesOf(name, text.toStdString(), error);
                         if (!error.empty())
                             mistake(juce::String(error));
                         // Attributes from each lane option are appended, so several lane options
                         // and repeats all accumulate in argument order.
                         options.patternLanes.insert(options.patternLanes.end(), attributes.begin(),
                                                     attributes.end());
                     });
    }

    void declareTransport()
    {
        app.option_defaults()->group(Groups::transport);
        // A default-constructed RenderOptions supplies the defaults quoted in the help, so the
        // help states the same values the render uses when an option is absent.
        const RenderOptions defaults;
        // The slowest tempo is printed with 4 decimal places, both in the help and in the error
        // message.
        const auto slowest = juce::String(slowestFileTempoBpm, 4);
        // A slower tempo does not fit the tempo event the output file states it in.
        addValue("--bpm", "BPM",
                 "play at this constant tempo instead of the file's tempo map (for files without tempo; the "
                 "output carries this tempo), from " +
                     slowest.toStdString() + " (the slowest a MIDI file can state) to 999",
                 [this, slowest](const juce::String& text)
                 {
                     options.bpm = numberWithin(text, slowestFileTempoBpm, 999.0,
                                                "--bpm must be a tempo from " + slowest +
                                                    " (the slowest a MIDI file can state) to 999");
                 });
        addValue("--sample-rate", "HZ",
                 "sample rate of the host (default " + plainNumber(defaults.sampleRate) + ")",
                 [this](const juce::String& text)
                 {
                     options.sampleRate =
                         numberWithin(text, 8000.0, 384000.0, "--sample-rate must be from 8000 to 384000 Hz");
                 });
        addValue("--block-size", "N",
                 "samples per audio block (default " + std::to_string(defaults.blockSize) +
                     "); blocks also end at every tempo and time-signature change of the file",
                 [this](const juce::String& text)
                 {
                     // The whole-number check runs before the cast to int, so no fractional block
                     // size is silently truncated.
                     options.blockSize = static_cast<int>(numberWithin(
                         text, 16.0, 65536.0,
                         "--block-size must be a whole number of samples from 16 to 65536", true));
                 });
        addValue("--tail", "SECONDS",
                 "keep playing after the file's end so the last notes finish (default " +
                     plainNumber(defaults.tailSeconds) +
                     "); the transport then stops there, which ends every note",
                 [this](const juce::String& text) {
                     options.tailSeconds =
                         numberWithin(text, 0.0, 600.0, "--tail must be from 0 to 600 seconds");
                 });
    }

    /** An option with one value, which `take` reads (and may find a mistake in) as soon as
        CLI11 meets it. */
    void addValue(const std::string& names, const std::string& typeName, const std::string& help,
                  std::function<void(const juce::String&)> take)
    {
        // trigger_on_parse makes CLI11 run the callback as soon as the option is met, not after
        // the whole line is parsed, so the first mistake in argument order is the one reported.
        app.add_option_function<std::string>(
               names,
               [this, take](const std::string& value)
               {
                   // Stray arguments before this option are checked first, so an unknown option
                   // earlier on the line wins over a bad value here.
                   takeWhatIsLeft();
                   take(valueRead(value));
               },
               help)
            ->type_name(typeName)
            ->trigger_on_parse();
    }

    /** A flag; "--name,!--no-name" makes a pair, `take` getting false for the second. */
    void addFlag(const std::string& names, const std::string& help, std::function<void(bool)> take)
    {
        app.add_flag_function(
               names,
               [this, take](std::int64_t count)
               {
                   takeWhatIsLeft();
                   // CLI11 lets a flag take a value that says what it says already ("--zigzag=true").
                   const auto flag = lastRead();
                   if (flag.containsChar('='))
                       mistake(flag.upToFirstOccurrenceOf("=", false, false) + " takes no value");
                   // CLI11 passes a positive count for the plain name and a negative one for the
                   // "!"-prefixed negated name, so "--no-zigzag" gives false.
                   take(count > 0);
               },
               help)
            ->trigger_on_parse();
    }

    /** The argument CLI11 read last, or the one `before` arguments earlier. */
    juce::String lastRead(std::size_t before = 0) const
    {
        // CLI11 pops arguments from the back of the reversed list, so the number already read is
        // total minus unread. For example, with "-o out.mid in.mid" right after -o's value, one
        // argument is unread, so index 3-2=1 is "out.mid" and lastRead(1) is "-o".
        const auto index = allArguments->size() - static_cast<int>(unread->size() + 1 + before);
        return (*allArguments)[index];
    }

    /** The value just read; an empty one, or none after "--option=", is a mistake. */
    juce::String valueRead(const std::string& value) const
    {
        // A value of its own follows its option; "--option=value" is one argument.
        const bool separate = lastRead().toStdString() == value;
        const auto option = separate ? lastRead(1) : lastRead();
        // A joined value without "--", such as "-ox.mid", is rejected as unknown rather than read
        // as -o with the value x.mid.
        if (!separate && !option.startsWith("--")) // "-oFILE"
            mistake("unknown option " + option + " (see --help)");
        // Rejects an empty value such as "--png=" or "--png ''". Also rejects a separate value
        // after an option that ended in '=', as in "--png= x.png".
        if (value.empty() || (separate && option.endsWithChar('=')))
            mistake(option.upToFirstOccurrenceOf("=", false, false) + " needs a value");
        return juce::String(value);
    }

    void give(const SettingOption& option, std::int64_t value)
    {
        // Settings flagged selectsNoteOrder also record their order, once each, for checkTheWhole
        // to resolve.
        options.give(*option.setting, value);
        if (option.selectsNoteOrder)
            selectedOrders.addIfNotAlreadyThere(option.setting->noteOrder);
    }

    /** What CLI11 did not take, in the order of the arguments: the input file, then nothing but
        mistakes (an option it does not know, a second file). Checked again as each option is
        read, so that a mistake before that option is reported first. */
    void takeWhatIsLeft()
    {
        // The input is cleared first because every call rescans the whole remaining() list;
        // otherwise the file found on a previous call would be reported as a second input.
        options.input = juce::File();
        for (const auto& leftOver : app.remaining())
        {
            const juce::String argument(leftOver);
            if (looksLikeOption(argument))
                mistake("unknown option " + argument + " (see --help)");
            if (options.rendersFile())
                mistake("more than one input file: " + options.input.getFullPathName() + " and " + argument);
            options.input = fileArgument(argument);
        }
    }

    /** The mistake of an option CLI11 could not read: one that needs a value ended the line,
        or a flag was given one. */
    juce::String mismatchAtLastRead() const
    {
        // Any "=value" part is dropped before the lookup, and the option's expected item count
        // tells a flag (0) from an option that needs a value.
        const auto option = lastRead().upToFirstOccurrenceOf("=", false, false);
        const auto* declared = app.get_option_no_throw(option.toStdString());
        const bool isFlag = declared != nullptr && declared->get_items_expected_max() == 0;
        return option + (isFlag ? " takes no value" : " needs a value");
    }

    /** What the options ask as a whole: one note order, an input with an output, no file named
        twice. */
    void checkTheWhole()
    {
        const auto& algorithm = algorithmSetting();
        // Options that belong to one note order select it unless --algorithm is given.
        if (!options.givenValue(algorithm) && !selectedOrders.isEmpty())
        {
            if (selectedOrders.size() > 1)
                mistake("options of more than one note order given: choose one with --algorithm");
            options.give(algorithm, selectedOrders.getFirst());
        }

        // The checks run in this order, so a missing output is reported before any file clash.
        if (options.rendersFile() && !options.writesOutput())
            mistake("no output file: add -o OUTPUT.mid");
        if (!options.rendersFile())
        {
            if (options.writesOutput() || options.png != juce::File())
                mistake("no input file given");
            // Without an input file, only the list options or --save-state give a run something to
            // do.
            if (!options.listParameters && !options.listPresets && options.stateOut == juce::File())
                mistake(juce::String("no input file given (usage: ") + programName +
                        " INPUT.mid -o OUTPUT.mid [options], see --help)");
        }
        if (const auto clash = findFilesNamedTwice(options); clash.isNotEmpty())
            mistake(clash);
        // The pattern plays the steps it names, unless --set says how many.
        if (patternStepCount > 0 &&
            std::none_of(options.parameters.begin(), options.parameters.end(),
                         [](const auto& given) { return given.first == HostParameters::patternLength.id; }))
            options.parameters.emplace(options.parameters.begin(), HostParameters::patternLength.id,
                                       juce::String(patternStepCount));
    }

    // The description and program name passed here head the help text; the formatter below is
    // shared with the app, which is how addLeadEntry and addClosingNote reach the output.
    CLI::App app{usageAndPurpose, programName};
    std::shared_ptr<HelpFormatter> formatter = std::make_shared<HelpFormatter>();

    RenderOptions options;
    // Holds the note orders named by order-specific options, each at most once, in the order first
    // met.
    juce::Array<std::int32_t> selectedOrders;
    int patternStepCount = 0; // the steps --pattern names, which "Pattern Steps" plays

    // These are null outside read(); lastRead must only run from callbacks during parsing.
    const juce::StringArray* allArguments = nullptr;
    const std::vector<std::string>* unread = nullptr;
};
} // namespace

std::optional<RenderOptions> parseRenderOptions(const juce::StringArray& arguments, juce::String& error)
{
    // A fresh parser per call, so nothing from an earlier parse can leak into this one.
    return RenderCommandLine().read(arguments, error);
}

juce::String renderUsage()
{
    // Builds the parser only to format its help; no arguments are parsed.
    return juce::String(RenderCommandLine().help());
}

juce::StringArray renderOptionNames()
{
    return RenderCommandLine().optionNames();
}
} // namespace noteweft
