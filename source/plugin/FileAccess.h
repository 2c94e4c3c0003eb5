#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace noteweft
{

/** Reading and replacing the files the program keeps or is given (presets, the settings file,
    a render's inputs). Every such file is untrusted: only a regular file is read, and never
    more of it than its limit, whatever size it reports; a file is replaced only by a complete
    copy, so that a failed write leaves the old one as it was. */
namespace FileAccess
{
enum class ReadOutcome
{
    read,
    missing,
    folder,
    notARegularFile, // a pipe, a device, a socket (links followed)
    tooLarge,
    unreadable
};

/** Reads the whole file, links followed, into `bytes` when it is a regular file of at most
    `largestSize` bytes. Opens nothing that could block (a FIFO without a writer) and reads
    at most `largestSize` + 1 bytes. */
ReadOutcome readRegularFile(const juce::File& file, std::size_t largestSize, juce::MemoryBlock& bytes);

/** The outcome in a few words that follow the file's name: "there is no such file", "it is a
    folder", "it is not a regular file", "it is too large", "it cannot be read". */
juce::String describe(ReadOutcome outcome);

/** Writes the bytes into a new file in the target's folder, flushes it to the disk, checks
    that every byte is there and only then renames it over the target. On any failure the
    target is left as it was, the new file is removed and `whyNot` says why in a few words.
    The folder must exist. */
bool replaceContents(const juce::File& target, const void* data, std::size_t size, juce::String& whyNot);
} // namespace FileAccess
} // namespace noteweft
