#pragma once

#include "engine/EngineSettings.h"
#include "plugin/ParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace noteweft
{

/** A value of a setting with a name: what the editor shows and the render tool's options
    take (in lower case). */
struct NamedValue
{
    const char* name;
    std::int32_t value;
};

/** One host parameter, all that is known of it, made from its line of HostParameters.def: the
    parameter layout, the saved document's reader, the preset texts and the render tool walk
    the list of these. */
struct HostParameterDescription
{
    const char* id;
    const char* name;
    int versionHint;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float interval = 0.0f;                    // a decimal parameter's step (0.01 for those given no step)
    float defaultValue = 0.0f;                // its plain value: a choice's index, a toggle's 0 or 1
    juce::StringArray (*choices)() = nullptr; // a choice parameter's texts
    juce::NormalisableRange<float> (*range)() = nullptr; // a range of its own, else minimum..maximum
    juce::String (*text)(float value) = nullptr;         // its display text; none: the framework's
    /** It came after the first release: a saved parameter tree without it was saved before
        it existed, and the music it was saved with played it at its default. */
    bool addedAfterFirstRelease = false;

    // Made by the list from where the processor keeps the parameter and where the engine
    // reads it. (The engine's snapshot copies the parameters itself, field by field.)
    std::unique_ptr<juce::RangedAudioParameter> (*create)(ParameterSet&,
                                                          const HostParameterDescription&) = nullptr;
    double (*read)(const ParameterSet&) noexcept = nullptr; // its plain value, on any thread
    void (*toEngine)(EngineSettings&, double) noexcept = nullptr;
    double (*fromEngine)(const EngineSettings&) noexcept = nullptr;

    /** Its plain values as the host's normalised values map onto them. */
    juce::NormalisableRange<float> normalisableRange() const
    {
        return range != nullptr ? range() : juce::NormalisableRange<float>(minimum, maximum, interval);
    }

    // For writing the list.
    HostParameterDescription& choosingFrom(juce::StringArray (*texts)())
    {
        choices = texts;
        return *this;
    }
    HostParameterDescription& inStepsOf(float step)
    {
        interval = step;
        return *this;
    }
    HostParameterDescription& withRange(juce::NormalisableRange<float> (*ownRange)())
    {
        range = ownRange;
        return *this;
    }
    HostParameterDescription& shownAs(juce::String (*displayText)(float))
    {
        text = displayText;
        return *this;
    }
    HostParameterDescription& addedLater()
    {
        addedAfterFirstRelease = true;
        return *this;
    }
};

/** How a stored setting's value is held and written as text in the saved document. */
enum class StoredKind
{
    flag,        // "1" or "0"; read true when the text begins with 1, t, T, y or Y
    number,      // a 32-bit decimal number
    largeNumber, // a 64-bit decimal number
    /** A value made of many (a step pattern), or any other value not held as one number (a
        preset's name): changed and handed to the engine as a whole, saved in attributes of
        its own by its entry's `write` and `read`, and held in a type of its own, so
        `setting` and `fromEngine` are nullptr. */
    array
};

/** What a stored setting's missing attribute means, in an element that is there. (A missing
    element always leaves its settings as they are.) */
enum class IfMissing
{
    readsStartValue,
    keepsValue
};

/** One setting that is not a host parameter, all that is known of it. The saved document
    holds these settings only; its reader and writer walk the list of them in order, and so
    does the engine's snapshot. (The render tool's options for them are its own, in
    tools/render.) */
struct StoredSettingDescription
{
    const char* name;    // the setting's name, which is also its attribute's
    const char* group;   // the settings group it belongs to, or nullptr (algorithm)
    const char* element; // the element it is saved in, or nullptr for the root
    StoredKind kind;
    std::int64_t startValue;
    IfMissing ifMissing;
    bool readFromOlderFormat; // the older unversioned document carries it too
    /** Starts as a fresh random number instead of the start value. */
    bool startsRandom = false;
    /** The note order that reads it (an algorithm number), or -1. */
    std::int32_t noteOrder = -1;
    std::vector<NamedValue> choices; // its values with names, when it has them

    // What the document and the engine's snapshot do with the setting, made by the list from
    // where the processor keeps it and the engine field it sets.
    /** Writes its attribute(s) into `element`, the one it is saved in. */
    void (*write)(const StoredSettingDescription&, ParameterSet&, juce::XmlElement& element) = nullptr;
    /** Reads its attribute(s) from `element` (which is there) by the reading rules. */
    void (*read)(const StoredSettingDescription&, ParameterSet&, const juce::XmlElement& element,
                 bool olderFormat) = nullptr;
    /** Copies its value into the snapshot; lock-free, on the audio thread. */
    void (*handOver)(const ParameterSet&, EngineSettings&) noexcept = nullptr;

    // A setting held as one number (every kind but an array).
    StoredValue& (*setting)(ParameterSet&) = nullptr;
    std::int64_t (*fromEngine)(const EngineSettings&) noexcept = nullptr;
    /** How a number read from a document is stored; nullptr: as it is. */
    void (*storeRead)(ParameterSet&, std::int64_t) = nullptr;

    /** The name of a value ("Up" for the Linear direction 0), or nullptr. */
    const char* nameOf(std::int64_t value) const noexcept;

    // For writing the list.
    StoredSettingDescription& startingRandom()
    {
        startsRandom = true;
        return *this;
    }
    StoredSettingDescription& keptWhenMissing()
    {
        ifMissing = IfMissing::keepsValue;
        return *this;
    }
    StoredSettingDescription& inOlderFormat()
    {
        readFromOlderFormat = true;
        return *this;
    }
    StoredSettingDescription& convertedWhenRead(void (*store)(ParameterSet&, std::int64_t))
    {
        storeRead = store;
        return *this;
    }
    StoredSettingDescription& readBy(std::int32_t algorithm)
    {
        noteOrder = algorithm;
        return *this;
    }
    StoredSettingDescription& named(std::vector<NamedValue> values)
    {
        choices = std::move(values);
        return *this;
    }
};

/** A plain number into a field of the engine's snapshot, of the field's own type. */
template <typename Field, typename Number> void assignToField(Field& field, Number number) noexcept
{
    if constexpr (std::is_same_v<Field, bool>)
        field = number != 0;
    else if constexpr (std::is_enum_v<Field>)
        field = static_cast<Field>(static_cast<std::underlying_type_t<Field>>(number));
    else
        field = static_cast<Field>(number);
}

/** The host parameters, in the order hosts list them. */
const std::vector<HostParameterDescription>& hostParameterList();

/** The stored settings in document order: the attributes of each element in the order they
    are written, the children in the order of their first setting. The document is read in
    the same order. */
const std::vector<StoredSettingDescription>& storedSettingList();

/** The stored setting with this name in this element (nullptr: the root), or nullptr. */
const StoredSettingDescription* findStoredSetting(const char* element, const char* name);
} // namespace noteweft
