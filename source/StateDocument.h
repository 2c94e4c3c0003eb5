#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace noteweft
{

class ParameterSet;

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
} // namespace Names

/** The current document for the present values. */
std::unique_ptr<juce::XmlElement> create(ParameterSet& parameters);

/** Applies a document of the current or the older unversioned format. Anything else (an
    unknown root, a "Vorda-Preset" of another version) changes nothing. Returns whether
    the document was applied. */
bool apply(const juce::XmlElement& document, ParameterSet& parameters);

/** Unwraps a saved block (the framework's binary XML envelope) and applies its document;
    a block that does not unwrap changes nothing. */
bool applyBlock(const void* data, int sizeInBytes, ParameterSet& parameters);

/** The block for the present values. */
void writeBlock(ParameterSet& parameters, juce::MemoryBlock& destination);
} // namespace StateDocument
} // namespace noteweft
