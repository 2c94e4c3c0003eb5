#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace noteweft
{

/** Reads the document of a saved block without exposing JUCE 7.0.5's XML reader to input it
    mishandles. That reader reads past the end of text that is not well-formed UTF-8 or ends
    in a cut-short reference, hangs on a processing instruction inside an element, reads
    exponents into an int and keeps repeated attributes inconsistently; a host may hand the
    plug-in any bytes as its state, so every such block is refused before it is parsed or
    applied. The plug-in itself writes none of these forms. */
namespace XmlReaderGuards
{
/** The most levels of elements a document may have, the root counted as one. The plug-in's
    own documents have four at most; the framework's reader recurses once per level, and a
    document some thousands of levels deep would overflow the stack. */
inline constexpr int deepestNesting = 32;
/** The reason given for a document nested deeper than that. */
inline constexpr const char* nestedTooDeeply = "nested more than 32 levels";

/** The document in a saved block (the framework's binary XML envelope), or nothing when the
    block is not one this plug-in could have written safely; then `whyRefused`, when given,
    says why in a few words ("nested more than 32 levels", "not a well-formed XML
    document"). */
std::unique_ptr<juce::XmlElement> readBlock(const void* data, int sizeInBytes,
                                            juce::String* whyRefused = nullptr);

/** The document in the bytes of an XML file (a preset, the settings file), under the same
    checks as a saved block; nothing when it fails them. */
std::unique_ptr<juce::XmlElement> readFileBytes(const juce::MemoryBlock& bytes,
                                                juce::String* whyRefused = nullptr);

/** The levels of elements in a document that was read, the element itself counted as one. */
int depthOf(const juce::XmlElement& element);
} // namespace XmlReaderGuards
} // namespace noteweft
