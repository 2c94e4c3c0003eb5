#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace noteweft
{

class ParameterSet;
struct StoredSettingDescription;

/** The document that the host keeps in its project: a "Vorda-Preset" root of version 2
    holding the parameter tree and the algorithm settings. */
namespace StateDocument
{
inline constexpr const char* rootName = "Vorda-Preset";
inline constexpr int currentVersion = 2;

/** The names of the document's elements and attributes, which saved projects depend on. */
namespace Names
{
inline constexpr const char* version = "version";
inline constexpr const char* key = "key";
inline constexpr const char* algorithm = "algorithm";
inline constexpr const char* randomGroup = "RandomParameters";
inline constexpr const char* linearGroup = "LinearParameters";
inline constexpr const char* spiralGroup = "SpiralParameters";
inline constexpr const char* replace = "replace";
inline constexpr const char* direction = "direction";
inline constexpr const char* zigzag = "zigzag";
inline constexpr const char* restart = "restart";
inline constexpr const char* startPosition = "start_position";
inline constexpr const char* order = "order";
inline constexpr const char* patternElement = "Pattern";
inline constexpr const char* steps = "steps";
inline constexpr const char* levels = "levels";
inline constexpr const char* presetElement = "Preset";
inline constexpr const char* presetName = "name";
} // namespace Names

/** A stored setting's value as the document writes it: a flag as "1" or "0", a number in
    decimal. (An array setting writes its own text.) */
juce::String savedText(const StoredSettingDescription& setting, std::int64_t value);

/** A stored setting's value as the document `element` (the one the setting is saved in)
    gives it, by the reading rules: a flag is true when its text begins with 1, t, T, y or Y;
    a number is read from its leading decimal digits. A missing attribute reads the start
    value, or keeps `present` for a setting that keeps its value. */
std::int64_t readValue(const StoredSettingDescription& setting, const juce::XmlElement& element,
                       std::int64_t present);

/** The current document for the present values. */
std::unique_ptr<juce::XmlElement> create(ParameterSet& parameters);

/** Applies a document of the current or the older unversioned format. Anything else (an
    unknown root, a "Vorda-Preset" of another version) changes nothing. Returns whether
    the document was applied. */
bool apply(const juce::XmlElement& document, ParameterSet& parameters);

/** Unwraps a saved block (the framework's binary XML envelope) and applies its document;
    a block that does not unwrap changes nothing. */
bool applyBlock(const void* data, int sizeInBytes, ParameterSet& parameters);

/** The version that a saved block's document states, as `applyBlock` reads the block: the
    attribute's text (empty when there is none), or nothing when the block holds no
    "Vorda-Preset" document that reads. Why a block does not read goes to `whyUnreadable`,
    when given (XmlReaderGuards::readBlock's reasons). */
std::optional<juce::String> statedVersion(const void* data, int sizeInBytes, juce::String* whyUnreadable);

/** The block for the present values. */
void writeBlock(ParameterSet& parameters, juce::MemoryBlock& destination);
} // namespace StateDocument
} // namespace noteweft
