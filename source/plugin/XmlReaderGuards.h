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
/** The document in a saved block (the framework's binary XML envelope), or nothing when the
    block is not one this plug-in could have written safely. */
std::unique_ptr<juce::XmlElement> readBlock(const void* data, int sizeInBytes);

/** The document in the bytes of an XML file (a preset, the settings file), under the same
    checks as a saved block; nothing when it fails them. */
std::unique_ptr<juce::XmlElement> readFileBytes(const juce::MemoryBlock& bytes);
} // namespace XmlReaderGuards
} // namespace noteweft
