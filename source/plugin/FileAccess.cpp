/*
 * Reads a file whole into memory only when it is a regular file no larger than a limit, and
 * otherwise reports why it did not. It writes a file by staging the bytes in a hidden temporary
 * file beside the target and then renaming that file over the target. Outside Windows, reading
 * uses POSIX stat, open and read, so the file's kind is checked both by name and on the opened
 * descriptor. On Windows, reading goes through juce::File and FileInputStream. describe turns a
 * read outcome into a short reason.
 */
#include "plugin/FileAccess.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace noteweft
{

namespace FileAccess
{
namespace
{
// No single read asks for more than this, so a file far larger than the limit is never read much
// past it.
constexpr std::size_t chunkSize = 64 * 1024;

#if !JUCE_WINDOWS
// Tells folders from other non-regular kinds; read here only means the kind is acceptable.
ReadOutcome kindOf(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return ReadOutcome::folder;
    return S_ISREG(status.st_mode) ? ReadOutcome::read : ReadOutcome::notARegularFile;
}

/** Reads what the descriptor gives, up to one byte past the limit. */
ReadOutcome readAtMost(int descriptor, std::size_t largestSize, juce::MemoryBlock& bytes)
{
    // Asking for one byte past the limit tells "exactly the limit" from "larger" without reading
    // the whole file: with a limit of 100, wanted is at most 101 - total, so a larger file stops
    // at 101 bytes as tooLarge, while a 100-byte file reads 100 bytes and then 0.
    std::size_t total = 0;
    for (;;)
    {
        const auto wanted = std::min(chunkSize, largestSize + 1 - total);
        // The block grows only as far as the data read so far needs, not to the limit at once.
        bytes.ensureSize(total + wanted);
        const auto got = ::read(descriptor, static_cast<char*>(bytes.getData()) + total, wanted);
        // A read interrupted by a signal is retried rather than reported.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadOutcome::unreadable;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
        if (total > largestSize)
            return ReadOutcome::tooLarge;
    }
    // Trims the block to the bytes actually read; on every other outcome the caller resets it.
    bytes.setSize(total);
    return ReadOutcome::read;
}
#endif
} // namespace

ReadOutcome readRegularFile(const juce::File& file, std::size_t largestSize, juce::MemoryBlock& bytes)
{
    // Emptied first, so an outcome other than read leaves no bytes behind.
    bytes.reset();
#if JUCE_WINDOWS
    // This branch does not tell regular files from other kinds, so notARegularFile is never
    // returned on Windows.
    if (!file.exists())
        return ReadOutcome::missing;
    if (file.isDirectory())
        return ReadOutcome::folder;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return ReadOutcome::unreadable;
    std::size_t total = 0;
    juce::HeapBlock<char> chunk(chunkSize);
    for (;;)
    {
        // The same one-byte-past-the-limit rule as readAtMost; a result of zero or less ends the
        // loop.
        const auto got = in.read(chunk, static_cast<int>(std::min(chunkSize, largestSize + 1 - total)));
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
        if (total > largestSize)
        {
            bytes.reset();
            return ReadOutcome::tooLarge;
        }
    }
    return ReadOutcome::read;
#else
    const auto pathName = file.getFullPathName();
    const auto* path = pathName.toRawUTF8();
    // The kind first, so that nothing but a regular file is even opened (opening a device can
    // do something); then again on what was opened, in case the name changed in between.
    struct stat status
    {
    };
    // A missing file, or a missing folder on its path, counts as missing; any other stat failure
    // counts as unreadable.
    if (::stat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::missing : ReadOutcome::unreadable;
    if (const auto kind = kindOf(status); kind != ReadOutcome::read)
        return kind;

    // O_NONBLOCK keeps open from waiting if the name now leads to something like a pipe; O_CLOEXEC
    // keeps the descriptor out of child processes.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return ReadOutcome::unreadable;
    auto outcome = ::fstat(descriptor, &status) == 0 ? kindOf(status) : ReadOutcome::unreadable;
    if (outcome == ReadOutcome::read)
        outcome = readAtMost(descriptor, largestSize, bytes);
    ::close(descriptor);
    if (outcome != ReadOutcome::read)
        bytes.reset();
    return outcome;
#endif
}

juce::String describe(ReadOutcome outcome)
{
    switch (outcome)
    {
    case ReadOutcome::read:
        break;
    case ReadOutcome::missing:
        return "there is no such file";
    case ReadOutcome::folder:
        return "it is a folder";
    case ReadOutcome::notARegularFile:
        return "it is not a regular file";
    case ReadOutcome::tooLarge:
        return "it is too large";
    case ReadOutcome::unreadable:
        return "it cannot be read";
    }
    return {};
}

// Writes the whole buffer to a staged file, checks its size, then renames it over the target, so
// the target is replaced only after the staged file holds every byte. On any failure it returns
// false with the reason in whyNot, which is left untouched on success.
bool replaceContents(const juce::File& target, const void* data, std::size_t size, juce::String& whyNot)
{
    if (target.isDirectory())
    {
        whyNot = "it is a folder";
        return false;
    }

    // A hidden file beside the target, so that the rename stays on one file system; it
    // removes itself unless it was renamed.
    const juce::TemporaryFile staged(target, juce::TemporaryFile::useHiddenFile);
    {
        // Unbuffered, so that each write's result is known.
        juce::FileOutputStream out(staged.getFile(), 0);
        if (!out.openedOk())
        {
            whyNot = out.getStatus().getErrorMessage();
            return false;
        }
        const auto* next = static_cast<const char*>(data);
        auto left = size;
        while (left > 0)
        {
            const auto before = out.getPosition();
            // write returns true once all of left is written, ending the loop; a false result may
            // still have written part of it.
            if (out.write(next, left))
                break;
            // A short write moves the position; one that wrote nothing has failed.
            const auto written = static_cast<std::size_t>(out.getPosition() - before);
            if (written == 0)
            {
                whyNot = out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                  : juce::String("the disk took no more");
                return false;
            }
            next += written;
            left -= written;
        }
        out.flush(); // to the disk, before the old file is replaced
        if (out.getStatus().failed())
        {
            whyNot = out.getStatus().getErrorMessage();
            return false;
        }
    }
    // Checked after the stream's scope has closed it, so the size read is that of the finished
    // file; a size of zero writes and installs an empty file.
    const auto written = staged.getFile().getSize();
    if (written != static_cast<juce::int64>(size))
    {
        whyNot = "only " + juce::String(written) + " of " + juce::String(static_cast<juce::int64>(size)) +
                 " bytes were written";
        return false;
    }
    if (!staged.getFile().replaceFileIn(target))
    {
        whyNot = "the old file could not be replaced";
        return false;
    }
    return true;
}
} // namespace FileAccess
} // namespace noteweft
