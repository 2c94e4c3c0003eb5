/*
 * Collects the outputs of a run and writes them in three passes. First, writeAll stages every
 * regular-file target into a hidden temporary file in the target's own folder, then sets its
 * permissions, writes it, flushes it to the disk and closes it. Next it writes standard output and
 * non-regular targets such as devices and pipes directly. Last, it renames each staged file over
 * its target, in the order the outputs were added. StagedFile owns each temporary path and unlinks
 * it on destruction unless the rename succeeded, so any early return cleans up. checkTargets is a
 * cheaper pre-check of folders and permissions, and nameTheSameFile compares two names by device
 * and inode or by resolved path.
 */
#include "OutputFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace noteweft
{

namespace
{
juce::String reason(int errorNumber)
{
    return juce::String::fromUTF8(std::strerror(errorNumber));
}

std::string pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The path with every link and relative part resolved; for a file that does not exist yet,
    its folder resolved and its name. */
std::string resolvedPath(const juce::File& file)
{
    // realpath needs a buffer of PATH_MAX bytes and fails for a file that does not exist yet,
    // hence the fallback to resolving only the parent folder; if neither resolves, the path is
    // returned as given.
    char resolved[PATH_MAX];
    if (::realpath(pathOf(file).c_str(), resolved) != nullptr)
        return resolved;
    if (::realpath(pathOf(file.getParentDirectory()).c_str(), resolved) != nullptr)
        return std::string(resolved) + "/" + file.getFileName().toStdString();
    return pathOf(file);
}

/** Writes all the bytes to the descriptor; returns 0 or the error number. */
int writeFully(int descriptor, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    std::size_t left = bytes.getSize();
    // write may accept fewer bytes than asked, so the loop advances past what was written until
    // nothing is left; EINTR means a signal interrupted the call, which is simply retried.
    while (left > 0)
    {
        const auto written = ::write(descriptor, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of zero bytes with bytes still left would loop forever, so it is reported as an
        // I/O error instead.
        if (written == 0)
            return EIO;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

/** A new file beside the target holding its bytes, removed again unless it was moved into
    place. */
class StagedFile
{
public:
    StagedFile(std::string targetPath, std::string stagedPath)
        : target(std::move(targetPath)), staged(std::move(stagedPath))
    {
    }
    // The moved-from path is cleared so its destructor does not unlink the file the new owner now
    // holds; this matters because the vector in writeAll moves its elements when it grows.
    StagedFile(StagedFile&& other) noexcept : target(std::move(other.target)), staged(std::move(other.staged))
    {
        other.staged.clear();
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;

    ~StagedFile()
    {
        if (!staged.empty())
            ::unlink(staged.c_str());
    }

    /** Returns 0 or the error number. */
    int moveIntoPlace()
    {
        // Renaming within one folder replaces the target in a single step; clearing the staged
        // path afterwards keeps the destructor from unlinking the file that now sits at the
        // target.
        if (::rename(staged.c_str(), target.c_str()) != 0)
            return errno;
        staged.clear();
        return 0;
    }

private:
    std::string target;
    std::string staged;
};

mode_t modeForNewFile()
{
    // The mask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}
} // namespace

void OutputFiles::add(const juce::File& target, juce::MemoryBlock bytes)
{
    outputs.push_back({target, std::move(bytes)});
}

void OutputFiles::addStandardOutput(juce::MemoryBlock bytes)
{
    outputs.push_back({juce::File(), std::move(bytes)});
}

juce::String OutputFiles::checkTargets() const
{
    for (const auto& output : outputs)
    {
        const auto& target = output.target;
        // The empty File marks standard output, which has nothing to check.
        if (target == juce::File())
            continue;
        const auto folder = target.getParentDirectory();
        if (!folder.isDirectory())
            return "cannot write " + target.getFullPathName() + ": the folder does not exist";
        if (target.isDirectory())
            return "cannot write " + target.getFullPathName() + ": it is a folder";
        // An existing non-regular target is opened and written in place, so its own write access
        // matters; any other target is replaced by a new file, so the folder's write access
        // matters.
        const bool inPlace = target.exists() && !target.existsAsFile();
        if (inPlace ? !target.hasWriteAccess() : !folder.hasWriteAccess())
            return "cannot write " + target.getFullPathName() + ": no permission";
    }
    return {};
}

bool OutputFiles::writeAll(juce::String& error)
{
    std::vector<StagedFile> staged;
    std::vector<const Output*> inPlace;

    // Returning through fail before the loops end destroys the staged vector, whose StagedFile
    // destructors unlink every temporary made so far.
    auto fail = [&error](const Output& output, int errorNumber)
    {
        const auto name =
            output.target == juce::File() ? juce::String("standard output") : output.target.getFullPathName();
        error = "cannot write " + name + ": " + reason(errorNumber);
        return false;
    };

    // Regular files first, each into a new file in the same folder (so that the rename stays
    // on one file system), flushed to the disk before anything is replaced.
    for (const auto& output : outputs)
    {
        if (output.target == juce::File())
        {
            inPlace.push_back(&output);
            continue;
        }
        // Staging beside the resolved path means a symbolic link is left in place and the file it
        // points to is the one replaced.
        const auto target = resolvedPath(output.target);
        struct stat existing
        {
        };
        const bool exists = ::stat(target.c_str(), &existing) == 0;
        if (exists && !S_ISREG(existing.st_mode))
        {
            inPlace.push_back(&output);
            continue;
        }

        const auto slash = target.rfind('/');
        const auto folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
        const auto name = slash == std::string::npos ? target : target.substr(slash + 1);
        // mkstemp replaces the trailing six Xs with unique characters and creates the file
        // exclusively; the leading dot keeps the staged file hidden in listings.
        std::string pattern = folder + "/." + name + ".XXXXXX";
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0)
            return fail(output, errno);
        // The staged file is registered as soon as it exists, so every later failure removes it.
        staged.emplace_back(target, pattern);

        // The new file takes the permissions of the one it replaces, or those of a new file.
        const auto mode = exists ? static_cast<mode_t>(existing.st_mode & 07777) : modeForNewFile();
        // Each step runs only if the earlier ones succeeded, but the descriptor is always closed,
        // and a close error is reported only when nothing failed before it.
        int result = ::fchmod(descriptor, mode) == 0 ? 0 : errno;
        if (result == 0)
            result = writeFully(descriptor, output.bytes);
        if (result == 0 && ::fsync(descriptor) != 0)
            result = errno;
        if (::close(descriptor) != 0 && result == 0)
            result = errno;
        if (result != 0)
            return fail(output, result); // the staged files remove themselves
    }

    // Devices, pipes and standard output cannot be replaced; they are written directly.
    for (const auto* output : inPlace)
    {
        if (output->target == juce::File())
        {
            if (const int result = writeFully(STDOUT_FILENO, output->bytes); result != 0)
                return fail(*output, result);
            continue;
        }
        // Without O_CREAT this opens only an existing target, which is what the first loop found
        // for every non-standard-output entry here.
        const int descriptor = ::open(resolvedPath(output->target).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor < 0)
            return fail(*output, errno);
        int result = writeFully(descriptor, output->bytes);
        if (::close(descriptor) != 0 && result == 0)
            result = errno;
        if (result != 0)
            return fail(*output, result);
    }

    // staged holds one entry per output not in inPlace, in the order of outputs, so a running
    // index pairs each regular output with its own staged file.
    std::size_t index = 0;
    for (const auto& output : outputs)
    {
        if (std::find(inPlace.begin(), inPlace.end(), &output) != inPlace.end())
            continue;
        if (const int result = staged[index++].moveIntoPlace(); result != 0)
            return fail(output, result);
    }
    return true;
}

bool nameTheSameFile(const juce::File& a, const juce::File& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    // Equal device and inode numbers catch hard links and different spellings of one existing
    // file; when either stat fails, as for a file not yet written, the resolved paths are compared
    // instead.
    if (::stat(pathOf(a).c_str(), &first) == 0 && ::stat(pathOf(b).c_str(), &second) == 0 &&
        first.st_dev == second.st_dev && first.st_ino == second.st_ino)
        return true;
    return resolvedPath(a) == resolvedPath(b);
}
} // namespace noteweft
