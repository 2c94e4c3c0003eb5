#pragma once

#include "plugin/SettingList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace noteweft
{

/** A stored setting given a value on the command line. */
struct GivenSetting
{
    const StoredSettingDescription* setting;
    std::int64_t value;
};

/** The option that sets a stored setting ("--zigzag", whose "--no-" form clears a flag), its
    help, and whether it selects the note order that reads the setting when none is named. */
struct SettingOption
{
    const StoredSettingDescription* setting;
    const char* name;
    const char* help;
    bool selectsNoteOrder;
};

/** The stored settings' options, in the order --help lists them. */
const std::vector<SettingOption>& settingOptions();

/** What a command line asks noteweft-render to do. */
struct RenderOptions
{
    juce::File input;
    juce::File output;
    bool outputToStandardOutput = false; // -o -
    juce::File pluginBundle;             // empty: the processor built into the program
    juce::File stateIn;
    juce::File stateOut;
    juce::File png;

    /** The note-order settings and the key given on the command line, in the numbers the
        plug-in stores, each once; the others keep the plug-in's (or the loaded state's)
        value. */
    std::vector<GivenSetting> noteOrder;

    /** --pattern and --levels: the whole pattern's saved texts ("steps", "levels"), each
        empty when not given; the steps not named are play and 100 %. */
    juce::String patternSteps;
    juce::String patternLevels;
    /** --ratchets, --offsets, --gates: the "Pattern" element's attributes they set. */
    std::vector<std::pair<std::string, std::string>> patternLanes;

    /** --set ID=VALUE, in command-line order. */
    std::vector<std::pair<juce::String, juce::String>> parameters;

    std::optional<double> bpm;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;

    /** --preset: a factory preset's name, or a preset file; empty when not given. */
    juce::String preset;

    bool listParameters = false;
    bool listPresets = false;
    bool showHelp = false;

    /** Gives the setting this value, in place of one given earlier. */
    void give(const StoredSettingDescription& setting, std::int64_t value);
    /** The value given to the setting, if any. */
    std::optional<std::int64_t> givenValue(const StoredSettingDescription& setting) const;

    bool rendersFile() const { return input != juce::File(); }
    bool writesOutput() const { return output != juce::File() || outputToStandardOutput; }
};

/** Reads the arguments (without the program name). On a mistake returns nothing and sets
    `error` to a one-line message; the first mistake in the order of the arguments wins, then
    unknown options, then mistakes of the options as a whole. */
std::optional<RenderOptions> parseRenderOptions(const juce::StringArray& arguments, juce::String& error);

/** The slowest tempo a MIDI file's tempo event can state: 0xFFFFFF microseconds per
    quarter note, about 3.58 BPM. */
inline constexpr double slowestFileTempoBpm = 60.0e6 / 16777215.0;

/** Reads a 64-bit key written in decimal (optionally negative) or as 0x followed by up to
    sixteen hexadecimal digits (the bit pattern, so 0xffffffffffffffff is -1). */
std::optional<std::int64_t> parseKey(const juce::String& text);

/** The option that clears a flag: "--no-zigzag" for "--zigzag". */
juce::String negatedOption(const char* option);

/** The text of --help, written from the options' declarations. */
juce::String renderUsage();

/** Every name the command line takes ("-o", "--output", "--zigzag", "--no-zigzag", ...), from
    the same declarations. */
juce::StringArray renderOptionNames();
} // namespace noteweft
